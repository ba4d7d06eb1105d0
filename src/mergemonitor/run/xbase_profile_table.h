#pragma once
// The profile table on the table layer: sSite of Datamain/datamain.db, opened shared, in the order
// of its DESCRIPT tag.

#include <memory>
#include <string>

#include "mergemonitor/core/profile_table.h"
#include "platform/xbase/catalogue.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::merge {

inline constexpr std::string_view kDatamainFileName = "datamain.db";

class XbaseProfileTable final : public ProfileTable {
 public:
  // The catalogue of the Datamain tables; it must outlive this object.
  explicit XbaseProfileTable(const xbase::Catalogue& datamain) : catalogue_(datamain) {}
  ~XbaseProfileTable() override;

  bool IsOpen() const override { return table_ != nullptr; }
  std::string Folder() const override { return folder_; }
  Status Open(const std::string& datamain_folder) override;
  void Close() override;

  void First() override;
  void Next() override;
  bool Eof() const override;
  void GoPastEnd() override { past_end_ = true; }
  bool Seek(std::string_view descript) override;
  bool LocateNoCase(std::string_view descript) override;
  int RowCount() const override;

  std::string GetString(std::string_view field) const override;
  double GetNumber(std::string_view field) const override;
  bool GetLogical(std::string_view field) const override;

  Status Edit() override;
  Status SetString(std::string_view field, std::string_view value) override;
  Status SetNumber(std::string_view field, double value) override;
  Status Post() override;
  bool Editing() const override;

  xbase::Table* table() { return table_.get(); }
  xbase::Database* database() { return db_.get(); }

 private:
  bool OnRow() const { return table_ && !past_end_ && table_->has_record(); }

  const xbase::Catalogue& catalogue_;
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> table_;
  std::string folder_;
  bool past_end_ = true;
};

}  // namespace orv::merge
