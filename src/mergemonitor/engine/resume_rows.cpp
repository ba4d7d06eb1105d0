/*
 * Holds the FilesRead rows of one table in memory, with a flag beside each record that tells
 * whether it differs from the stored row. Find loads the rows and hands out a claim, SetPending
 * puts the new position into the claimed record, and Write stores the flagged records. Rename
 * changes a record in memory too, so its effect also waits for Write. DropPending empties the
 * memory and raises the generation, which makes claims handed out earlier ineffective.
 */
#include "mergemonitor/engine/resume_rows.h"

#include <algorithm>

#include "platform/xbase/table.h"

namespace orv::merge {

Status ResumeRows::Load(xbase::Table& t) {
  // The table's address tells whether its rows are already in memory. Without this test the next
  // Find would read them again and overwrite positions that are still pending.
  if (loaded_from_ == &t) return Status::Ok();
  Result<std::vector<ResumeRecord>> rows = LoadResumeRecords(t);
  if (!rows.ok()) return rows.status();
  records_ = std::move(*rows);
  pending_.assign(records_.size(), false);
  loaded_from_ = &t;
  return Status::Ok();
}

Result<ResumeRows::Claim> ResumeRows::Find(xbase::Table& t, const std::string& path) {
  ORV_RETURN_IF_ERROR(Load(t));
  Claim claim;
  claim.generation = generation_;
  claim.path = path;
  claim.file = IdentifyLogFile(path);
  claim.match = MatchResumeRecord(records_, claim.file);
  if (claim.match.found()) {
    const ResumeRecord& r = records_[claim.match.index];
    claim.row = Row{r.bytes_read, r.q_values, r.companions};
    // A copy goes on from where its original stands, in a row of its own: the original may
    // still be read under its own name.
    if (claim.match.kind != ResumeMatchKind::kCopy) claim.slot = claim.match.index;
  }
  return claim;
}

void ResumeRows::SetPending(Claim& claim, std::int64_t bytes_read,
                            std::optional<std::string> q_values,
                            std::optional<std::string> companions) {
  if (claim.generation != generation_) return;
  // No slot means a new file or a copy. The added record keeps recno 0, so Write appends it, and a
  // copy starts with its original's texts. The slot goes into the claim, so the next call updates
  // this record instead of adding another.
  if (!claim.slot) {
    ResumeRecord fresh;
    if (claim.row) {
      fresh.q_values = claim.row->q_values;
      fresh.companions = claim.row->companions;
    }
    records_.push_back(std::move(fresh));
    pending_.push_back(true);
    claim.slot = records_.size() - 1;
  }
  // The fingerprint grows with the file up to its full length.
  if (claim.file.head.size() < kFingerprintBytes) claim.file = IdentifyLogFile(claim.path);
  ResumeRecord& r = records_[*claim.slot];
  r.name = claim.file.name;
  r.bytes_read = bytes_read;
  if (q_values) r.q_values = std::move(*q_values);
  if (companions) r.companions = std::move(*companions);
  // Without a file id the record keeps the identity it had.
  if (!claim.file.file_id.empty()) {
    r.file_id = claim.file.file_id;
    r.fingerprint = claim.file.Fingerprint();
    r.fingerprint_length = static_cast<std::int64_t>(claim.file.head.size());
  }
  pending_[*claim.slot] = true;
}

bool ResumeRows::has_pending() const {
  return std::find(pending_.begin(), pending_.end(), true) != pending_.end();
}

Status ResumeRows::Write(xbase::Table& t) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (!pending_[i]) continue;
    ResumeRecord& r = records_[i];
    if (r.recno > 0) {
      ORV_RETURN_IF_ERROR(t.Go(r.recno));
      ORV_RETURN_IF_ERROR(t.Edit());
    } else {
      ORV_RETURN_IF_ERROR(t.Append());
    }
    ORV_RETURN_IF_ERROR(t.SetString("FILENAME", r.name));
    ORV_RETURN_IF_ERROR(t.SetInt("BYTESREAD", r.bytes_read));
    ORV_RETURN_IF_ERROR(t.SetString("QVALUES", r.q_values));
    ORV_RETURN_IF_ERROR(t.SetString("COMPANIONS", r.companions));
    ORV_RETURN_IF_ERROR(t.SetString("FILEID", r.file_id));
    ORV_RETURN_IF_ERROR(t.SetString("FPRINT", r.fingerprint));
    ORV_RETURN_IF_ERROR(t.SetInt("FPLEN", r.fingerprint_length));
    ORV_RETURN_IF_ERROR(t.Post());
    // Keeping the number of the appended row makes a later Write edit that row instead of
    // appending a duplicate.
    if (r.recno <= 0) r.recno = t.recno();
  }
  pending_.assign(records_.size(), false);
  return Status::Ok();
}

void ResumeRows::DropPending() {
  records_.clear();
  pending_.clear();
  loaded_from_ = nullptr;
  ++generation_;
}

Status ResumeRows::Rename(xbase::Table& t, const std::string& from, const std::string& to) {
  ORV_RETURN_IF_ERROR(Load(t));
  const std::string from_name = LogFileKey(from);
  const std::string from_legacy = LegacyLogFileKey(from);
  // Goes from the last record to the first and moves only the first hit, so the latest of several
  // rows with the name is taken.
  for (std::size_t i = records_.size(); i-- > 0;) {
    ResumeRecord& r = records_[i];
    if (r.name != from_name && !(r.file_id.empty() && r.name == from_legacy)) continue;
    r.name = LogFileKey(to);
    pending_[i] = true;
    return Status::Ok();
  }
  return Status::NotFound("no resume row for " + from_name);
}

}  // namespace orv::merge
