#pragma once
// The statistics tables of one profile (Sites/<profile>/Data/statistics.db) as one set: opened,
// emptied and closed together by the driver, written by the engine and its aggregators.

#include <filesystem>

#include "base/status.h"

namespace orv::xbase {
class Database;
}

namespace orv::merge {

// The statistics tables of one profile (Sites/<profile>/Data).
class StatisticsTables {
 public:
  virtual ~StatisticsTables() = default;
  // Opens the whole set in `data_folder`. A failure leaves every table closed.
  virtual Status OpenAll(const std::filesystem::path& data_folder) = 0;
  virtual bool IsOpen() const = 0;
  // Empties every table of the set (a rebuild). A table that cannot be emptied is returned with
  // its name; the rebuild must then stop.
  virtual Status EmptyAll() = 0;
  virtual void CloseAll() = 0;
  // The open database of the set (nullptr when closed). Valid until CloseAll.
  virtual xbase::Database* database() = 0;
};

}  // namespace orv::merge
