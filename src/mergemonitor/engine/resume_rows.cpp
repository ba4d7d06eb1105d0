#include "mergemonitor/engine/resume_rows.h"

#include "platform/xbase/table.h"

namespace orv::merge {

Result<std::optional<ResumeRows::Row>> ResumeRows::Find(xbase::Table& t, const std::string& key) {
  ORV_RETURN_IF_ERROR(t.SelectTag("FILENAME"));
  const Result<bool> found = t.Seek(key);
  if (!found.ok()) return found.status();
  std::optional<Row> row;
  if (*found) row = Row{t.GetInt("BYTESREAD"), t.GetString("QVALUES"), t.GetString("COMPANIONS")};
  if (const auto it = pending_.find(key); it != pending_.end()) {
    // A pending position wins; the stored column map stays valid until a new one is kept.
    Row pending{it->second.bytes_read, it->second.q_values.value_or(row ? row->q_values : ""),
                it->second.companions.value_or(row ? row->companions : "")};
    return std::optional<Row>(pending);
  }
  return row;
}

void ResumeRows::SetPending(const std::string& key, std::int64_t bytes_read,
                            std::optional<std::string> q_values,
                            std::optional<std::string> companions) {
  Pending& p = pending_[key];
  p.bytes_read = bytes_read;
  if (q_values) p.q_values = std::move(q_values);
  if (companions) p.companions = std::move(companions);
}

Status ResumeRows::Write(xbase::Table& t) {
  ORV_RETURN_IF_ERROR(t.SelectTag("FILENAME"));
  for (const auto& [key, p] : pending_) {
    const Result<bool> found = t.Seek(key);
    if (!found.ok()) return found.status();
    if (*found) {
      ORV_RETURN_IF_ERROR(t.Edit());
    } else {
      ORV_RETURN_IF_ERROR(t.Append());
      ORV_RETURN_IF_ERROR(t.SetString("FILENAME", key));
    }
    ORV_RETURN_IF_ERROR(t.SetInt("BYTESREAD", p.bytes_read));
    if (p.q_values) ORV_RETURN_IF_ERROR(t.SetString("QVALUES", *p.q_values));
    if (p.companions) ORV_RETURN_IF_ERROR(t.SetString("COMPANIONS", *p.companions));
    ORV_RETURN_IF_ERROR(t.Post());
  }
  pending_.clear();
  return Status::Ok();
}

Status ResumeRows::Rename(xbase::Table& t, const std::string& from, const std::string& to) {
  ORV_RETURN_IF_ERROR(t.SelectTag("FILENAME"));
  const Result<bool> found = t.Seek(from);
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("no resume row for " + from);
  ORV_RETURN_IF_ERROR(t.Edit());
  ORV_RETURN_IF_ERROR(t.SetString("FILENAME", to));
  return t.Post();
}

}  // namespace orv::merge
