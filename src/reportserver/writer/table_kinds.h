#pragma once
// The table of a report page: which kind of table a report gets, and the table writers that
// write each kind. A writer of a kind not set writes the plain table (the report's result rows
// under its column heads in a framed sortable table).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv::writer {

class TfrmReporter;

enum class TableKind : std::uint8_t {
  kActivity,           // the time-activity reports and the watch groups
  kSummaryStatistics,  // the summary statistics page
  kFileTypes,          // "FileTypes"
  kErrors,             // "ClientErrors", "Server Errors"
  kErrorRequests,      // "Requests causing Errors"
  kDailyErrors,        // "Detail Daily Errors"
  kFilesDetail,        // "FilesDetail"
  kAuthDetail,         // "AuthDetail"
  kAuthAccept,         // "AuthAccept", "AuthUnaccept"
  kAuthUserDetail,     // "AuthUserDetail", "AuthUserDetailByIP", "PagesAuth", "PagesIP"
  kUrlParameters,      // "URLParameterQuery"
  kErrorReferers,      // "Error Referers"
  kTopDestinations,    // "Top Destinations"
  kSpiderActivity,     // "Spider Activity"
  kPlainList,          // the plain list writer
  kConversionPage,     // "Conversion Page by Referer"
  kGeneral,            // the general table writer (query kind other than "Query2")
  kGrouped,            // the grouped table writer ("Query2")
};
inline constexpr std::size_t kTableKinds = static_cast<std::size_t>(TableKind::kGrouped) + 1;

// True for the six time-activity reports.
bool IsActivityReport(std::string_view name);

// The table kind of a report key. `grouped_query`: the engine's query kind is "Query2";
// `no_column_names`: the report's ColNames list is empty.
TableKind ChooseTableKind(std::string_view key, bool grouped_query, bool no_column_names);

// What a table writer gets besides the writer: the report key, the page title, the catalogue's
// show-as-normal flag, description and value caption.
struct TableArgs {
  std::string key{};
  std::string title{};
  int show_as_normal = 0;
  std::string description{};
  std::string value_caption{};
};

class TableWriter {
 public:
  virtual ~TableWriter() = default;
  // Writes the report's table into the writer's page from the writer's open result.
  virtual void WriteTable(TfrmReporter& writer, const TableArgs& args) = 0;
};

// The table writers of one page writer, by kind.
class TableWriters {
 public:
  TableWriters();
  ~TableWriters();
  TableWriters(TableWriters&&) noexcept;
  TableWriters& operator=(TableWriters&&) noexcept;
  void Set(TableKind kind, std::shared_ptr<TableWriter> writer);
  // The writer of the kind; the plain table writer when none is set.
  TableWriter& For(TableKind kind);

 private:
  std::array<std::shared_ptr<TableWriter>, kTableKinds> writers_{};
  std::shared_ptr<TableWriter> plain_;
};

// The plain table: the result rows under the column heads (the result's column names when the
// report has no heads), every cell escaped, in a framed table with the sortable id.
class PlainTableWriter final : public TableWriter {
 public:
  void WriteTable(TfrmReporter& writer, const TableArgs& args) override;
};

}  // namespace orv::writer
