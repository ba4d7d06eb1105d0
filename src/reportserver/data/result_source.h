#pragma once
// ResultSource: the rows of the current result table of a report (the result query of the report
// data module), read after the query server has written the table, and the few passes that
// change a column of it afterwards (bounce rate, conversion ratio).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/status.h"

namespace orv::report {

// A value of a result cell; monostate for NULL.
using CellValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct ResultRows {
  std::string table{};
  std::vector<std::string> columns{};
  std::vector<std::int64_t> row_ids{};
  std::vector<std::vector<CellValue>> rows{};

  // Index of a column (compared without case), or -1.
  int ColumnIndex(std::string_view name) const;
};

// The cell as a number: integers and reals as they are, a text by its leading number, NULL 0.
double CellNumber(const CellValue& v);
// The cell as text: numbers in their shortest form, NULL empty.
std::string CellText(const CellValue& v);

// The group rows of a cross-tab result, which leads every group with the group's total row: the
// first row of each run of one value of `group_field` (trailing blanks not counted). A result
// without that field gives itself.
ResultRows GroupTotalRows(const ResultRows& rows, std::string_view group_field);

class ResultSource {
 public:
  virtual ~ResultSource() = default;
  // Opens (or reopens) the result table of the current request; NotFound when it does not exist.
  virtual Status Open(std::string_view table) = 0;
  virtual bool IsOpen() const = 0;
  virtual const ResultRows& Rows() const = 0;
  // True when the table exists in the profile's database.
  virtual Result<bool> Exists(std::string_view table) = 0;
  // Stores a real into one cell of the open result and of the stored table.
  virtual Status SetNumber(std::size_t row, std::string_view column, double value) = 0;
  virtual void Close() = 0;
};

// Result tables in the statistics database of a profile (`<Data>/statistics.db`).
class SqliteResultSource : public ResultSource {
 public:
  // `database_file` is the profile's statistics database.
  explicit SqliteResultSource(std::string database_file);
  ~SqliteResultSource() override;

  Status Open(std::string_view table) override;
  bool IsOpen() const override { return open_; }
  const ResultRows& Rows() const override { return rows_; }
  Status SetNumber(std::size_t row, std::string_view column, double value) override;
  void Close() override;

  Result<bool> Exists(std::string_view table) override { return TableExists(table); }
  Result<bool> TableExists(std::string_view table);

 private:
  struct Db;
  Status EnsureDb();
  std::string database_file_{};
  std::unique_ptr<Db> db_;
  bool open_ = false;
  ResultRows rows_{};
};

// A fresh result-table name that no other request, in this or any other process, is given:
// "ZR" followed by the process id, a clock value and random bits, all in hexadecimal.
std::string NewResultTableName();

}  // namespace orv::report
