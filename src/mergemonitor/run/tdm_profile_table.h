#pragma once
// The profile table of the merge monitor's data module TDM: sSite of Datamain/datamain.db, opened
// shared, in the order of its DESCRIPT tag.

#include <memory>
#include <string>

#include "mergemonitor/core/profile_table.h"
#include "mergemonitor/data/tdm.h"
#include "platform/xbase/table.h"

namespace orv::merge {

class TdmProfileTable final : public ProfileTable {
 public:
  // The data module must outlive this object.
  explicit TdmProfileTable(TDM& tdm) : tdm_(tdm) {}
  ~TdmProfileTable() override;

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

  TDM& tdm() { return tdm_; }

 private:
  bool OnRow() const { return table_ && !past_end_ && table_->has_record(); }

  TDM& tdm_;
  xbase::Table* table_ = nullptr;
  std::string folder_;
  bool past_end_ = true;
};

}  // namespace orv::merge
