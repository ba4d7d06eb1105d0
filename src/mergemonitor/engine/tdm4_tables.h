#pragma once
// The driver's view of a profile's statistics table set, on the data module TDM4.

#include "mergemonitor/core/statistics_tables.h"
#include "mergemonitor/data/tdm4.h"

namespace orv::merge {

class Tdm4TableSet final : public StatisticsTables {
 public:
  explicit Tdm4TableSet(TDM4& set) : set_(set) {}
  Status OpenAll(const std::filesystem::path& data_folder) override {
    return set_.OpenAll(data_folder);
  }
  bool IsOpen() const override { return set_.is_open(); }
  Status EmptyAll() override { return set_.EmptyAll(); }
  void CloseAll() override { set_.CloseAll(); }
  xbase::Database* database() override { return set_.database(); }
  TDM4& set() { return set_; }

 private:
  TDM4& set_;
};

}  // namespace orv::merge
