#pragma once
// The statistics table set of a profile on the table layer: Sites/<profile>/Data/statistics.db
// with every table of the statistics catalogue.

#include <memory>
#include <string>

#include "mergemonitor/core/statistics_tables.h"
#include "platform/xbase/database.h"

namespace orv::merge {

class StatisticsDatabase final : public StatisticsTables {
 public:
  // Opens (creating when missing) the database and every table of the set. NotFound when the
  // folder does not exist; Io when SQLite fails. A failure leaves the set closed.
  Status OpenAll(const std::string& data_folder) override;
  bool IsOpen() const override { return db_ != nullptr; }
  // Empties every table, in the set's order, in one transaction: all are emptied or none.
  Status EmptyAll() override;
  void CloseAll() override;
  xbase::Database* database() override { return db_.get(); }

 private:
  std::unique_ptr<xbase::Database> db_;
};

}  // namespace orv::merge
