#include "mergemonitor/engine/resume_rows.h"

#include "platform/xbase/table.h"

namespace orv::merge {

ResumeRows::ResumeRows() = default;
ResumeRows::~ResumeRows() { Release(); }

void ResumeRows::Release() {
  if (table_) table_->Close().IgnoreOnPurpose();  // nothing is pending in the table itself
  table_.reset();
  table_db_ = nullptr;
}

Result<xbase::Table*> ResumeRows::TableOf(xbase::Database& db) {
  if (table_ && table_db_ == &db) return table_.get();
  Release();
  auto table = xbase::Table::Open(db, "FilesRead");
  if (!table.ok()) return table.status();
  ORV_RETURN_IF_ERROR((*table)->SelectTag("FILENAME"));
  table_ = std::move(*table);
  table_db_ = &db;
  return table_.get();
}

Result<std::optional<ResumeRows::Row>> ResumeRows::Find(xbase::Database& db, const std::string& key) {
  if (const auto it = pending_.find(key); it != pending_.end()) {
    Row row{it->second.bytes_read, it->second.q_values.value_or("")};
    if (!it->second.q_values) {
      // The stored column map stays valid until a new one is kept.
      auto stored = TableOf(db);
      if (stored.ok() && (*stored)->Seek(key).value_or(false)) row.q_values = (*stored)->GetString("QVALUES");
    }
    return std::optional<Row>(row);
  }
  auto table = TableOf(db);
  if (!table.ok()) return table.status();
  const Result<bool> found = (*table)->Seek(key);
  if (!found.ok()) return found.status();
  if (!*found) return std::optional<Row>();
  return std::optional<Row>(Row{(*table)->GetInt("BYTESREAD"), (*table)->GetString("QVALUES")});
}

void ResumeRows::SetPending(const std::string& key, std::int64_t bytes_read,
                            std::optional<std::string> q_values) {
  Pending& p = pending_[key];
  p.bytes_read = bytes_read;
  if (q_values) p.q_values = std::move(q_values);
}

Status ResumeRows::Write(xbase::Database& db) {
  auto table_or = TableOf(db);
  if (!table_or.ok()) return table_or.status();
  xbase::Table& t = **table_or;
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
    ORV_RETURN_IF_ERROR(t.Post());
  }
  pending_.clear();
  return Status::Ok();
}

Status ResumeRows::Rename(xbase::Database& db, const std::string& from, const std::string& to) {
  auto table_or = TableOf(db);
  if (!table_or.ok()) return table_or.status();
  xbase::Table& t = **table_or;
  const Result<bool> found = t.Seek(from);
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("no resume row for " + from);
  ORV_RETURN_IF_ERROR(t.Edit());
  ORV_RETURN_IF_ERROR(t.SetString("FILENAME", to));
  return t.Post();
}

}  // namespace orv::merge
