/*
 * Keeps profile rows in a vector sorted by DESCRIPT and serves them with one cursor and one edit
 * buffer. A test fills it with AddRow; the code under test then opens it, places the cursor, and
 * changes a row through Edit, SetString or SetNumber, and Post. A cursor equal to the row count
 * means past the end, where reads give empty text. The public flags make Open or Edit fail on
 * demand, and posts counts the rows written back.
 */
#pragma once
// An in-memory profile table for tests of the merge run: rows of named fields in Descript order
// (case-blind), with the cursor rules of the real table.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "mergemonitor/core/profile_table.h"

namespace orv::merge::testing {

class FakeProfileTable final : public ProfileTable {
 public:
  using Row = std::map<std::string, std::string>;  // upper-case field name -> text

  // Sorts again after each row, so the cursor may then stand on another row; add rows before
  // moving it or editing.
  void AddRow(Row row) {
    Row upper;
    for (auto& [k, v] : row) upper[ascii::Upper(k)] = v;
    rows_.push_back(std::move(upper));
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
      return ascii::Lower(Get(a, "DESCRIPT")) < ascii::Lower(Get(b, "DESCRIPT"));
    });
  }
  // Compares with case, unlike Seek, and sees posted values only. The pointer holds until the next
  // AddRow, which may move the rows.
  const Row* Find(const std::string& descript) const {
    for (const Row& r : rows_)
      if (Get(r, "DESCRIPT") == descript) return &r;
    return nullptr;
  }

  bool fail_open = false;
  bool fail_edit = false;
  int posts = 0;

  bool IsOpen() const override { return open_; }
  std::string Folder() const override { return open_ ? folder_ : ""; }
  Status Open(const std::string& folder) override {
    if (fail_open) return Status::NotFound("cannot open " + folder + "/sSite");
    open_ = true;
    folder_ = folder;
    pos_ = 0;
    return Status::Ok();
  }
  void Close() override { open_ = false; }
  void First() override { pos_ = 0; }
  void Next() override {
    if (pos_ < rows_.size()) ++pos_;
  }
  bool Eof() const override { return pos_ >= rows_.size(); }
  void GoPastEnd() override { pos_ = rows_.size(); }
  bool Seek(std::string_view descript) override {
    const std::string key(ascii::TrimRight(descript));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (ascii::EqualsIgnoreCase(Get(rows_[i], "DESCRIPT"), key)) {
        pos_ = i;
        return true;
      }
    }
    // A failed search leaves the cursor past the end, not on the row it came from.
    pos_ = rows_.size();
    return false;
  }
  bool LocateNoCase(std::string_view descript) override { return Seek(descript); }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string GetString(std::string_view field) const override {
    if (Eof()) return "";
    // During an edit, reads already see the changed values, before Post stores them.
    return Get(editing_ ? pending_ : rows_[pos_], ascii::Upper(field));
  }
  double GetNumber(std::string_view field) const override {
    const std::string s = GetString(field);
    // Empty text counts as 0; other text must begin with a number, since std::stod throws if it
    // does not.
    return s.empty() ? 0 : std::stod(s);
  }
  bool GetLogical(std::string_view field) const override { return GetString(field) == "T"; }
  Status Edit() override {
    if (fail_edit) return Status::Busy("record is locked");
    if (Eof()) return Status::Invalid("no current record");
    editing_ = true;
    pending_ = rows_[pos_];
    return Status::Ok();
  }
  Status SetString(std::string_view field, std::string_view value) override {
    if (!editing_) return Status::Invalid("not editing");
    pending_[ascii::Upper(field)] = std::string(value);
    return Status::Ok();
  }
  Status SetNumber(std::string_view field, double value) override {
    // std::to_string writes six decimals, so 45300 is stored as "45300.000000".
    return SetString(field, std::to_string(value));
  }
  Status Post() override {
    if (!editing_) return Status::Invalid("not editing");
    // Writes to the row under the cursor now, so the cursor must not move between Edit and Post.
    // The rows are not sorted again.
    rows_[pos_] = pending_;
    editing_ = false;
    ++posts;
    return Status::Ok();
  }
  bool Editing() const override { return editing_; }

 private:
  static std::string Get(const Row& r, const std::string& field) {
    const auto it = r.find(field);
    return it == r.end() ? "" : it->second;
  }
  std::vector<Row> rows_;
  bool open_ = false;
  std::string folder_;
  std::size_t pos_ = 0;
  bool editing_ = false;
  Row pending_;
};

}  // namespace orv::merge::testing
