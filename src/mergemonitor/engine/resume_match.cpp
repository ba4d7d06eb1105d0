#include "mergemonitor/engine/resume_match.h"

#include <algorithm>
#include <optional>

#include "platform/xbase/table.h"

namespace orv::merge {
namespace {

bool FingerprintMatches(const ResumeRecord& row, const LogFileIdentity& file) {
  if (row.fingerprint_length < 0) return false;
  const std::string mine = file.FingerprintOf(static_cast<std::size_t>(row.fingerprint_length));
  return !mine.empty() && mine == row.fingerprint;
}

// A fingerprint that covers everything read of its file (or the whole fingerprint length) can
// stand for that file's content; a shorter one (a file that grew after it was fingerprinted)
// proves too little to take another file's position.
bool FingerprintCoversWhatWasRead(const ResumeRecord& row) {
  const std::int64_t needed =
      std::min<std::int64_t>(row.bytes_read, static_cast<std::int64_t>(kFingerprintBytes));
  return row.fingerprint_length > 0 && row.fingerprint_length >= needed;
}

class Best {
 public:
  void Offer(std::span<const ResumeRecord> rows, std::size_t i) {
    if (!index_ || rows[i].bytes_read > rows[*index_].bytes_read) index_ = i;
  }
  std::optional<std::size_t> index() const { return index_; }

 private:
  std::optional<std::size_t> index_;
};

}  // namespace

ResumeMatch MatchResumeRecord(std::span<const ResumeRecord> rows, const LogFileIdentity& file) {
  Best same_file, same_name, stored_name, copy;
  bool name_taken = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ResumeRecord& row = rows[i];
    const bool identified = !row.file_id.empty();
    if (!identified) {
      if (row.name == file.name || row.name == file.legacy_name) stored_name.Offer(rows, i);
      continue;
    }
    const bool fingerprint = FingerprintMatches(row, file);
    if (!file.file_id.empty() && row.file_id == file.file_id && fingerprint)
      same_file.Offer(rows, i);
    if (row.name == file.name) {
      if (fingerprint) {
        same_name.Offer(rows, i);
      } else {
        name_taken = true;
      }
    }
    if (fingerprint && FingerprintCoversWhatWasRead(row)) copy.Offer(rows, i);
  }
  // The file's own row, unless a copy of its content was read further: the lines past the own
  // row's position were counted through the copy, and the own row is out of date (a row keeps
  // the inode of a file that is gone, and the next new file may get that inode: the inflated
  // copy of that very file, unpacked again on each run).
  std::optional<ResumeMatch> own;
  for (const auto& [best, kind] : {std::pair{same_file, ResumeMatchKind::kSameFile},
                                   std::pair{same_name, ResumeMatchKind::kSameName}}) {
    if (best.index() && (!own || rows[*best.index()].bytes_read > rows[own->index].bytes_read))
      own = ResumeMatch{kind, *best.index()};
  }
  const auto copied = [&]() { return ResumeMatch{ResumeMatchKind::kCopy, *copy.index()}; };
  if (own) {
    if (copy.index() && rows[*copy.index()].bytes_read > rows[own->index].bytes_read)
      return copied();
    return *own;
  }
  if (stored_name.index()) return ResumeMatch{ResumeMatchKind::kStoredName, *stored_name.index()};
  if (copy.index()) return copied();
  return ResumeMatch{name_taken ? ResumeMatchKind::kNewUnderOldName : ResumeMatchKind::kNone, 0};
}

Result<std::vector<ResumeRecord>> LoadResumeRecords(xbase::Table& t) {
  std::vector<ResumeRecord> rows;
  ORV_RETURN_IF_ERROR(t.SelectTag(""));
  ORV_RETURN_IF_ERROR(t.First());
  while (t.has_record() && !t.eof()) {
    rows.push_back(ResumeRecord{.recno = t.recno(),
                                .name = t.GetString("FILENAME"),
                                .bytes_read = t.GetInt("BYTESREAD"),
                                .q_values = t.GetString("QVALUES"),
                                .companions = t.GetString("COMPANIONS"),
                                .file_id = t.GetString("FILEID"),
                                .fingerprint = t.GetString("FPRINT"),
                                .fingerprint_length = t.GetInt("FPLEN")});
    ORV_RETURN_IF_ERROR(t.Next());
  }
  return rows;
}

}  // namespace orv::merge
