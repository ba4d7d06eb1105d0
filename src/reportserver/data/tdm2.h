#pragma once
// TDM2: the per-site data module of the report server. It holds the tables of one profile's Data
// folder that the report server edits directly (content groups, watches, campaigns, transaction
// types, conversion pages, file names, search phrases, rankings, the client tables and the
// complete table) and the two language tables of the translation pages, with their in-memory
// working copies. The owner sets the databases before a table is opened; tables open on first use.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/xbase/catalogue.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::report {

// The table components of the module, with their table names.
enum class Tdm2Table : std::uint8_t {
  kAuthUser,
  kContent,
  kWatch,
  kIPMain,
  kIP,
  kComplete,
  kCampaign,
  kTransType,
  kConversion,
  kFilnames,
  kSrcPhrases,
  kRanking,
  kOrig1,
  kOrig2,  // on the language database
};
std::string_view Tdm2TableName(Tdm2Table t);

// Layouts of the module's own tables that no aggregator writes: Campaign, Lang1Orig, Lang2Orig.
std::vector<xbase::TableDef> Tdm2TableDefs();

// One row of the in-memory language tables.
struct Lang1Row {
  std::string sub_link{};  // 60
  std::int64_t num = 0;
  std::string descript{};    // 100
  std::string comment{};     // 1000
  std::string definition{};  // 3000
  std::string tips{};        // 3000
};
struct Lang2Row {
  std::string sub_link{};  // 60
  std::int64_t num = 0;
  std::string descript{};     // 100
  std::string nw_descript{};  // 100
  std::string glossary{};     // 1000
};

// An in-memory table indexed and sorted on SubLink without regard to case.
template <typename Row>
class LanguageTable {
 public:
  bool active() const noexcept { return active_; }
  void Open() { active_ = true; }
  // Deactivating drops the rows, as an in-memory table does.
  void Close() {
    active_ = false;
    rows_.clear();
  }
  // Stores a row (replacing the row of the same SubLink) after the before-post rule.
  Status Post(Row row);
  // The row whose SubLink equals `sub_link` without regard to case, or null.
  const Row* Find(std::string_view sub_link) const;
  const std::vector<Row>& rows() const noexcept { return rows_; }

 private:
  bool active_ = false;
  std::vector<Row> rows_;
};

// The before-post rules: no language text is ever stored empty.
void TableLang1BeforePost(Lang1Row& row);
void TableLang2BeforePost(Lang2Row& row);

class TDM2 {
 public:
  TDM2() = default;  // DataModuleCreate: no database set
  ~TDM2();           // DataModuleDestroy

  // The profile's statistics database (CBData) and the language database (CBDataOrig). The
  // databases must outlive the module or be replaced before they go.
  void SetDataDatabase(xbase::Database* db);
  void SetOrigDatabase(xbase::Database* db);

  // The table, opened shared on first use. Invalid when its database is not set; the table
  // layer's error when it cannot be opened.
  Result<xbase::Table*> Table(Tdm2Table t);
  bool IsOpen(Tdm2Table t) const;

  // Closes every table except the two language originals and deactivates the in-memory tables.
  Status CloseTables();

  LanguageTable<Lang1Row>& TableLang1() { return lang1_; }
  LanguageTable<Lang2Row>& TableLang2() { return lang2_; }

 private:
  static constexpr std::size_t kCount = static_cast<std::size_t>(Tdm2Table::kOrig2) + 1;
  xbase::Database* data_ = nullptr;
  xbase::Database* orig_ = nullptr;
  std::array<std::unique_ptr<xbase::Table>, kCount> tables_{};
  LanguageTable<Lang1Row> lang1_;
  LanguageTable<Lang2Row> lang2_;
};

}  // namespace orv::report
