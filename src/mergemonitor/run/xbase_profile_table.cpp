#include "mergemonitor/run/xbase_profile_table.h"

#include "base/ascii.h"

namespace orv::merge {

XbaseProfileTable::~XbaseProfileTable() { Close(); }

Status XbaseProfileTable::Open(const std::string& datamain_folder) {
  Close();
  auto db = xbase::Database::Open(datamain_folder, kDatamainFileName, catalogue_);
  if (!db.ok()) return db.status();
  xbase::TableOptions options;
  options.mode = xbase::OpenMode::kShared;
  auto table = xbase::Table::Open(**db, "sSite", options);
  if (!table.ok()) return table.status();
  if ((*table)->def().FindTag("DESCRIPT") != nullptr) {
    ORV_RETURN_IF_ERROR((*table)->SelectTag("DESCRIPT"));
  }
  db_ = std::move(*db);
  table_ = std::move(*table);
  folder_ = datamain_folder;
  First();
  return Status::Ok();
}

void XbaseProfileTable::Close() {
  if (table_) {
    table_->Close().IgnoreOnPurpose();  // a pending edit was posted or reported by its owner
    table_.reset();
  }
  db_.reset();
  folder_.clear();
  past_end_ = true;
}

void XbaseProfileTable::First() {
  if (!table_) return;
  past_end_ = !table_->First().ok() || !table_->has_record();
}

void XbaseProfileTable::Next() {
  if (!OnRow()) {
    past_end_ = true;
    return;
  }
  if (!table_->Next().ok() || table_->eof()) past_end_ = true;
}

bool XbaseProfileTable::Eof() const { return !OnRow(); }

bool XbaseProfileTable::Seek(std::string_view descript) {
  if (!table_ || table_->current_tag() == nullptr) {
    return LocateNoCase(descript);
  }
  const Result<bool> found = table_->Seek(descript);
  past_end_ = !found.ok() || !*found;
  return !past_end_;
}

bool XbaseProfileTable::LocateNoCase(std::string_view descript) {
  if (!table_) return false;
  xbase::LocateOptions options;
  options.no_case = true;
  const Result<bool> found = table_->Locate("DESCRIPT", ascii::Trim(descript), options);
  past_end_ = !found.ok() || !*found;
  return !past_end_;
}

int XbaseProfileTable::RowCount() const {
  if (!table_) return 0;
  const Result<std::int64_t> count = table_->RecordCount();
  return count.ok() ? static_cast<int>(*count) : 0;
}

std::string XbaseProfileTable::GetString(std::string_view field) const {
  if (!OnRow() || !table_->HasField(field)) return "";
  return table_->GetString(field);
}

double XbaseProfileTable::GetNumber(std::string_view field) const {
  if (!OnRow() || !table_->HasField(field)) return 0;
  return table_->GetDouble(field);
}

bool XbaseProfileTable::GetLogical(std::string_view field) const {
  if (!OnRow() || !table_->HasField(field)) return false;
  return table_->GetBool(field);
}

Status XbaseProfileTable::Edit() {
  if (!OnRow()) return Status::Invalid("there is no current profile row");
  return table_->Edit();
}

Status XbaseProfileTable::SetString(std::string_view field, std::string_view value) {
  if (!table_) return Status::Invalid("the profile table is not open");
  if (!table_->HasField(field)) return Status::NotFound("sSite has no field " + std::string(field));
  return table_->SetString(field, value);
}

Status XbaseProfileTable::SetNumber(std::string_view field, double value) {
  if (!table_) return Status::Invalid("the profile table is not open");
  if (!table_->HasField(field)) return Status::NotFound("sSite has no field " + std::string(field));
  return table_->SetDouble(field, value);
}

Status XbaseProfileTable::Post() {
  if (!table_) return Status::Invalid("the profile table is not open");
  return table_->Post();
}

bool XbaseProfileTable::Editing() const {
  return table_ && table_->state() != xbase::State::kBrowse;
}

}  // namespace orv::merge
