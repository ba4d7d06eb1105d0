/*
 * Presents the sSite table of the data module as a walk over profile rows. Open must succeed
 * before rows can be read or changed; after that table_ points to a table that tdm_ provides, and
 * past_end_ records whether the last move or search found a row. Reads without a row give empty
 * values, while changes return a Status and go through Edit, the setters and Post.
 */
#include "mergemonitor/run/tdm_profile_table.h"

#include <filesystem>

#include "base/ascii.h"

namespace orv::merge {

TdmProfileTable::~TdmProfileTable() { Close(); }

Status TdmProfileTable::Open(const std::string& datamain_folder) {
  Close();
  // Trailing slashes must go first: parent_path of "/orv/Datamain/" is "/orv/Datamain", but the
  // folder wanted here is "/orv".
  std::string folder = datamain_folder;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  ORV_RETURN_IF_ERROR(tdm_.Open(std::filesystem::path(folder).parent_path()));
  const Status opened = tdm_.OpenTables("");
  table_ = tdm_.site();
  // The presence of sSite decides, not the status of OpenTables: an error there is returned only
  // when this table is missing.
  if (table_ == nullptr) {
    tdm_.CloseAll();
    return opened.ok() ? Status::NotFound("the profile table sSite cannot be opened") : opened;
  }
  folder_ = datamain_folder;
  First();
  return Status::Ok();
}

// Can be called repeatedly, as Open and the destructor do. table_ is cleared because it must not
// be used after CloseAll.
void TdmProfileTable::Close() {
  if (table_ != nullptr) tdm_.CloseAll();
  table_ = nullptr;
  folder_.clear();
  past_end_ = true;
}

void TdmProfileTable::First() {
  if (!table_) return;
  // An empty table counts as past the end at once, as does a failed move.
  past_end_ = !table_->First().ok() || !table_->has_record();
}

void TdmProfileTable::Next() {
  if (!OnRow()) {
    past_end_ = true;
    return;
  }
  if (!table_->Next().ok() || table_->eof()) past_end_ = true;
}

bool TdmProfileTable::Eof() const { return !OnRow(); }

bool TdmProfileTable::Seek(std::string_view descript) {
  // Seek needs an active index tag; without one the search goes through DESCRIPT by Locate, which
  // also ignores case.
  if (!table_ || table_->current_tag() == nullptr) {
    return LocateNoCase(descript);
  }
  const Result<bool> found = table_->Seek(descript);
  // A miss or an error sets the same flag as running off the end, so the earlier row is not taken
  // for a match.
  past_end_ = !found.ok() || !*found;
  return !past_end_;
}

bool TdmProfileTable::LocateNoCase(std::string_view descript) {
  if (!table_) return false;
  xbase::LocateOptions options;
  options.no_case = true;
  const Result<bool> found = table_->Locate("DESCRIPT", ascii::Trim(descript), options);
  past_end_ = !found.ok() || !*found;
  return !past_end_;
}

int TdmProfileTable::RowCount() const {
  if (!table_) return 0;
  const Result<std::int64_t> count = table_->RecordCount();
  return count.ok() ? static_cast<int>(*count) : 0;
}

std::string TdmProfileTable::GetString(std::string_view field) const {
  // An unknown field reads as "", like a missing row, so callers cannot tell the two apart. The
  // number and logical readers do the same with 0 and false.
  if (!OnRow() || !table_->HasField(field)) return "";
  return table_->GetString(field);
}

double TdmProfileTable::GetNumber(std::string_view field) const {
  if (!OnRow() || !table_->HasField(field)) return 0;
  return table_->GetDouble(field);
}

bool TdmProfileTable::GetLogical(std::string_view field) const {
  if (!OnRow() || !table_->HasField(field)) return false;
  return table_->GetBool(field);
}

// Comes before the setters, since the current row is checked here; they check only the table and
// the field name.
Status TdmProfileTable::Edit() {
  if (!OnRow()) return Status::Invalid("there is no current profile row");
  return table_->Edit();
}

Status TdmProfileTable::SetString(std::string_view field, std::string_view value) {
  if (!table_) return Status::Invalid("the profile table is not open");
  if (!table_->HasField(field)) return Status::NotFound("sSite has no field " + std::string(field));
  return table_->SetString(field, value);
}

Status TdmProfileTable::SetNumber(std::string_view field, double value) {
  if (!table_) return Status::Invalid("the profile table is not open");
  if (!table_->HasField(field)) return Status::NotFound("sSite has no field " + std::string(field));
  return table_->SetDouble(field, value);
}

Status TdmProfileTable::Post() {
  if (!table_) return Status::Invalid("the profile table is not open");
  return table_->Post();
}

// Every state but browse counts as editing; false means there is no pending change to post.
bool TdmProfileTable::Editing() const { return table_ && table_->state() != xbase::State::kBrowse; }

}  // namespace orv::merge
