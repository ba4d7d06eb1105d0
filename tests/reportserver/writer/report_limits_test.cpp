// The row limits of a report page: the bars of its charts and the rows of its grouped tables come
// from the report's catalogue row in Datamain's Reports table, capped. And the writer's reads of
// the installation's settings.

#include <gtest/gtest.h>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"
#include "platform/xbase/table.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/installation.h"
#include "support/temp_folder.h"

namespace orv::writer {
namespace {

TEST(ReportLimits, TheCatalogueRowGivesTheLimitsUpToTheirCaps) {
  test::TempFolder root("report-limits");
  ASSERT_TRUE(shared::CreateInstallation(root.path()).ok());
  auto db = shared::OpenDatamain(root.path());
  ASSERT_TRUE(db.ok()) << db.status().ToString();
  auto table = xbase::Table::Open(**db, shared::kReportsTable);
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  struct Row {
    const char* emfname;
    int graph, rows, sub_rows;
  };
  // The counts pair one row below the caps with one past them: 25 is cut to 20, 30000 to 20000,
  // and a sub-row count of 0 means no limit of its own, so it becomes 20000 rather than an empty
  // table.
  for (const Row& r : {Row{"Top Pages", 5, 3, 2}, Row{"Top Exit Pages", 25, 30000, 0}}) {
    ASSERT_TRUE((*table)->Append().ok());
    ASSERT_TRUE((*table)->SetString("EMFNAME", r.emfname).ok());
    ASSERT_TRUE((*table)->SetInt("GRAPHCOUNT", r.graph).ok());
    ASSERT_TRUE((*table)->SetInt("TABLECOUNT", r.rows).ok());
    ASSERT_TRUE((*table)->SetInt("TABSUBCNT", r.sub_rows).ok());
    ASSERT_TRUE((*table)->Post().ok());
  }
  Tdm3 dm3;
  // The layouts are loaded after both rows are posted, so the limits under test are in the table
  // when it is read.
  dm3.LoadLayouts(table->get());
  dt::FixedClock clock{46012.5};
  TfrmReporter writer(clock);
  // Locals are destroyed in reverse order, so the clock and dm3, declared before the writer,
  // outlive it.
  writer.AttachDataModules(nullptr, &dm3);

  struct Case {
    const char* key;
    int graph;
    std::int64_t rows, sub_rows;
  };
  const Case cases[] = {
      {"Top Pages", 5, 3, 2},
      {"Top Exit Pages", 20, 20000, 20000},         // above the caps, and 0: the caps
      {"Least Requested Pages", 20, 20000, 20000},  // a catalogue report without counts
      {"No Such Report", 20, 20000, 20000},
  };
  // One writer serves all cases in order, so the caps of "Top Exit Pages" have to replace the 5, 3
  // and 2 left by "Top Pages".
  for (const Case& c : cases) {
    writer.SetReportLimits(c.key);
    EXPECT_EQ(writer.graph_limit(), c.graph) << c.key;
    EXPECT_EQ(writer.table_limit(), c.rows) << c.key;
    EXPECT_EQ(writer.sub_table_limit(), c.sub_rows) << c.key;
  }
}

TEST(WriterSettings, ProductAndMachineSettingsWithTheirDefaults) {
  dt::FixedClock clock{46012.5};
  TfrmReporter writer(clock);
  // This read has to come before SetRegistry, while the writer still has no store.
  EXPECT_EQ(writer.ReadProductSetting("Control", "LastSite", "  none  "), "none")
      << "without a settings store every read is its default, trimmed";
  reg::MemoryRegistry registry;
  // The section name is appended straight to the product prefix; the product read below passes
  // only "Control" and still finds the value.
  ASSERT_TRUE(
      registry.Write(std::string(reg::kOrvantaKey) + "Control", "LastSite", "  Demo ").ok());
  // A machine setting is addressed by its full key path, without the product prefix.
  ASSERT_TRUE(registry.Write("SOFTWARE\\Other", "Path", " /x ").ok());
  writer.SetRegistry(&registry);
  EXPECT_EQ(writer.ReadProductSetting("Control", "LastSite", "x"), "Demo");
  EXPECT_EQ(writer.ReadProductSetting("Control", "Missing", " fallback "), "fallback");
  // LastSite exists under Control, but a read from another section must not pick it up.
  EXPECT_EQ(writer.ReadProductSetting("NoSection", "LastSite", ""), "");
  EXPECT_EQ(writer.ReadMachineSetting("SOFTWARE\\Other", "Path", ""), " /x ")
      << "a machine setting is returned as stored";
  EXPECT_EQ(writer.ReadMachineSetting("SOFTWARE\\None", "Path", "d"), "d");
}

}  // namespace
}  // namespace orv::writer
