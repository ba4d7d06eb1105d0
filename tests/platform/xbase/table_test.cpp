#include "platform/xbase/table.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/xbase/test_tables.h"

namespace orv::xbase {
namespace {

using testing::TempFolder;
using testing::TestCatalogue;

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = Database::Open(dir_.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(db).value();
  }
  std::unique_ptr<Table> OpenTable(std::string_view name, TableOptions o = {}) {
    auto t = Table::Open(*db_, name, o);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(t).value() : nullptr;
  }
  void AddShop(Table& t, std::string_view name, std::int64_t num, std::string_view city = "Oslo") {
    ORV_ASSERT_OK(t.Append());
    ORV_ASSERT_OK(t.SetString("NAME", name));
    ORV_ASSERT_OK(t.SetInt("NUM", num));
    ORV_ASSERT_OK(t.SetString("CITY", city));
    ORV_ASSERT_OK(t.Post());
  }
  std::vector<std::string> Names(Table& t) {
    std::vector<std::string> out;
    EXPECT_TRUE(t.First().ok());
    while (!t.eof()) {
      out.push_back(t.GetString("NAME"));
      EXPECT_TRUE(t.Next().ok());
    }
    return out;
  }

  TempFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(TableTest, AppendPostAndReadBack) {
  auto t = OpenTable("shops");
  ASSERT_TRUE(t);
  AddShop(*t, "Shop", 3);
  EXPECT_EQ(t->GetString("NAME"), "Shop");
  EXPECT_EQ(t->GetInt("NUM"), 3);
  EXPECT_EQ(t->GetString("AMOUNT"), "1.5");
  EXPECT_EQ(t->GetString("ACTIVE"), "T");
  EXPECT_EQ(t->GetString("CITY"), "Oslo");
  EXPECT_EQ(t->recno(), 1);
  EXPECT_EQ(Names(*t), (std::vector<std::string>{"Shop"}));
}

}  // namespace
}  // namespace orv::xbase
