// The files of the table layer are plain SQLite: the `sqlite3` command reads what the layer wrote,
// and a row the command inserts naming only some columns is a valid record for the layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/xbase/table.h"
#include "platform/xbase/test_tables.h"
#include "support/sqlite3_command.h"

namespace orv::xbase {
namespace {

using test::RunSqlite3;
using testing::TempFolder;
using testing::TestCatalogue;

// A skip in SetUp also keeps the test body from running, so the tests never meet the null db_ that
// the early return leaves behind.
class SqliteCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no sqlite3 command";
    auto db = Database::Open(dir_.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(db).value();
  }
  TempFolder dir_;
  std::unique_ptr<Database> db_;
};

// The table handle is closed by the inner block, but db_ stays open, so the command reads the file
// as a second connection.
TEST_F(SqliteCliTest, CommandReadsWhatTheLayerWrote) {
  {
    auto t = Table::Open(*db_, "Shops");
    ASSERT_TRUE(t.ok());
    ORV_ASSERT_OK((*t)->Append());
    ORV_ASSERT_OK((*t)->SetString("NAME", "Shop   "));
    ORV_ASSERT_OK((*t)->SetBool("ACTIVE", false));
    ORV_ASSERT_OK((*t)->SetString("SINCE", "20240131"));
    ORV_ASSERT_OK((*t)->Post());
    ORV_ASSERT_OK((*t)->Append());
    ORV_ASSERT_OK((*t)->SetString("NAME", "Gone"));
    ORV_ASSERT_OK((*t)->Post());
    ORV_ASSERT_OK((*t)->Delete());
  }
  // The brackets make trailing blanks visible: "Shop   " was stored as Shop. Record 2 was deleted,
  // yet its row is still there with _DELETED 1, and the fields nobody set show the defaults.
  auto out = RunSqlite3(db_->file(),
                        "SELECT rowid, '[' || NAME || ']', ACTIVE, SINCE, AMOUNT, CITY, _DELETED "
                        "FROM shops ORDER BY rowid");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "1|[Shop]|0|20240131|1.5|Oslo|0\n2|[Gone]|1||1.5|Oslo|1\n");
  auto schema = RunSqlite3(db_->file(), ".schema shops");
  ASSERT_TRUE(schema.has_value());
  // SQLite keeps the text of CREATE TABLE as written, so the field types in the comments can be
  // read back from the schema.
  EXPECT_NE(
      schema->find("  \"NAME\" TEXT DEFAULT '',  -- C 10\n  \"NUM\" INTEGER DEFAULT 0,  -- I\n"
                   "  \"AMOUNT\" REAL DEFAULT 1.5,  -- N 12.2\n"),
      std::string::npos)
      << *schema;
  // The tag UNAME, which finds without case, is stored as an index with NOCASE collation.
  EXPECT_NE(schema->find("CREATE INDEX \"Shops_UNAME\" ON \"Shops\" (\"NAME\" COLLATE NOCASE)"),
            std::string::npos)
      << *schema;
}

TEST_F(SqliteCliTest, RowInsertedByTheCommandIsAValidRecord) {
  // The table has to exist before the command can insert into it, and no Table has been opened yet
  // to make it.
  ORV_ASSERT_OK(db_->EnsureTable("Shops"));
  ASSERT_TRUE(
      RunSqlite3(db_->file(), "INSERT INTO Shops(NAME, NUM) VALUES('Outside', 9)").has_value());
  auto t = Table::Open(*db_, "Shops");
  ASSERT_TRUE(t.ok());
  Table& table = **t;
  // Seeking through a tag shows that the outside insert also reached the index.
  ORV_ASSERT_OK(table.SelectTag("NAME"));
  auto found = table.Seek("Outside");
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(*found);
  EXPECT_EQ(table.GetInt("NUM"), 9);
  // The insert named two columns; the values from here on come from the DEFAULT clauses in the
  // schema, which is why they must match the catalogue.
  EXPECT_EQ(table.GetString("AMOUNT"), "1.5");
  EXPECT_EQ(table.GetString("ACTIVE"), "T");
  EXPECT_EQ(table.GetString("CITY"), "Oslo");
  EXPECT_EQ(table.GetString("SINCE"), "");
  EXPECT_EQ(table.GetBytes("RAW"), "");
  EXPECT_FALSE(table.deleted());
  EXPECT_EQ(*table.RecordCount(), 1);
}

}  // namespace
}  // namespace orv::xbase
