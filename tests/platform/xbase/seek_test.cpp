// Seek and locate, as tables of cases over one small table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xbase/table.h"
#include "platform/xbase/test_tables.h"

namespace orv::xbase {
namespace {

using testing::TempFolder;
using testing::TestCatalogue;

// Fields not listed here, such as ACTIVE, keep their catalogue defaults in the records made from
// these rows.
struct Row {
  const char* name;
  std::int64_t num;
  const char* city;
};
// Record numbers are the positions in this list, from 1.
const Row kRows[] = {
    {"Shop2", 20, "Oslo"},       // 1
    {"Shop", 10, "Oslo"},        // 2
    {"shop", 11, "Bergen"},      // 3
    {"Shopping", 30, "Oslo"},    // 4
    {"Alpha", 5, "Bergen"},      // 5
    {"ShopCenter", 40, "Oslo"},  // 6
    {"Shop", 12, "Bergen"},      // 7
};

// Each test gets its own file with the seven rows. The members are destroyed in reverse order, so
// the table goes before its database and the database before the folder.
class SeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = Database::Open(dir_.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(db).value();
    auto t = Table::Open(*db_, "Shops");
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    t_ = std::move(t).value();
    // Posting one row at a time into an empty table gives record numbers 1 to 7 in list order,
    // which the expected numbers in all the tests rely on.
    for (const Row& r : kRows) {
      ORV_ASSERT_OK(t_->Append());
      ORV_ASSERT_OK(t_->SetString("NAME", r.name));
      ORV_ASSERT_OK(t_->SetInt("NUM", r.num));
      ORV_ASSERT_OK(t_->SetString("CITY", r.city));
      ORV_ASSERT_OK(t_->Post());
    }
  }
  TempFolder dir_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Table> t_;
};

// The nearest flag picks SeekNearest over Seek; the tag is selected afresh for each case.
struct SeekCase {
  const char* name;
  const char* tag;
  std::string key;
  bool nearest;
  bool expect_found;          // the result of the call
  std::int64_t expect_recno;  // where the cursor is after it; 0 = no record; -1 = unchanged
};

TEST_F(SeekTest, SeekCases) {
  // On NAME the keys run Alpha, Shop, Shop, Shop2, ShopCenter, Shopping, shop. Nearest to Shop1 is
  // therefore Shop2, record 1, and zzz has nothing after it. For the number 13, the ascending tag
  // goes up to 20, record 1, and the descending one goes down to 12, record 7. Of the two equal
  // Shop keys, the lower record number, 2, is found.
  const SeekCase cases[] = {
      {"exact finds the equal key", "NAME", "Shop", false, true, 2},
      {"exact never finds a longer key", "NAME", "Shop2", false, true, 1},
      {"a prefix is not a match", "NAME", "Sho", false, false, -1},
      {"a blank-padded key is the same key", "NAME", "Shop      ", false, true, 2},
      {"a key longer than the field is cut to it", "NAME", "ShopCenterXYZ", false, true, 6},
      {"a cut key still has to match in full", "NAME", "ShoppingMall", false, false, -1},
      {"exact compares with case on a plain tag", "NAME", "shop", false, true, 3},
      {"an UPPER() tag finds without case, first record first", "UNAME", "SHOP", false, true, 2},
      {"nearest gives the next key and false", "NAME", "Shop1", true, false, 1},
      {"nearest on an equal key gives true", "NAME", "Shopping", true, true, 4},
      {"nearest past every key leaves no record", "NAME", "zzz", true, false, 0},
      {"nearest before every key gives the first", "NAME", "A", true, false, 5},
      {"two-field key in padded form", "CITYNAME", "Bergen  Shop", false, true, 7},
      {"two-field key: the first part alone wants a blank second part", "CITYNAME", "Bergen", false,
       false, -1},
      {"two-field nearest on the first part", "CITYNAME", "Oslo", true, false, 2},
      {"numeric key", "NUM", "12", false, true, 7},
      {"numeric nearest", "NUM", "13", true, false, 1},
      {"descending tag: nearest goes downwards", "NUMDESC", "13", true, false, 7},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    ORV_ASSERT_OK(t_->SelectTag(c.tag));
    // Starting from record 3 makes a moved cursor visible: after a failed exact seek the cursor
    // must still be there.
    ORV_ASSERT_OK(t_->Go(3));  // a known starting point
    auto r = c.nearest ? t_->SeekNearest(c.key) : t_->Seek(c.key);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, c.expect_found);
    if (c.expect_recno == -1) {
      EXPECT_EQ(t_->recno(), 3);
    } else {
      EXPECT_EQ(t_->recno(), c.expect_recno);
      EXPECT_EQ(t_->has_record(), c.expect_recno != 0);
      // A nearest seek past the last key does move the cursor, to a state with no record and eof
      // set, unlike an exact miss.
      if (c.expect_recno == 0) {
        EXPECT_TRUE(t_->eof());
      }
    }
  }
}

// A key given in parts has one part for each field of the tag, and each is cut to its own field's
// width. BergenXXXX becomes BergenXX, which still differs from Bergen.
TEST_F(SeekTest, SeekByPartsCutsEachPart) {
  ORV_ASSERT_OK(t_->SelectTag("CITYNAME"));
  auto r = t_->Seek({"BergenXXXX", "Shop"});  // the city is cut to its eight characters
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(*r);
  r = t_->Seek({"Bergen", "Shop"});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(*r);
  EXPECT_EQ(t_->recno(), 7);
  const std::string_view too_many[] = {"a", "b", "c"};
  // Three parts for a tag of two fields are refused as invalid; the extra one is not dropped.
  EXPECT_EQ(t_->Seek(std::span<const std::string_view>(too_many)).status().code(), Code::kInvalid);
}

// An empty tag name selects record order, which has no key to search, so Seek reports kInvalid. A
// tag the table does not have is kNotFound.
TEST_F(SeekTest, SeekWithoutTagIsRefused) {
  ORV_ASSERT_OK(t_->SelectTag(""));
  EXPECT_EQ(t_->Seek("Shop").status().code(), Code::kInvalid);
  EXPECT_EQ(t_->SelectTag("NOSUCH").code(), Code::kNotFound);
}

// Equal keys follow record numbers: UNAME treats Shop, shop and Shop as one key and gives 2, 3, 7,
// while NAME puts shop last. The walk runs forward and then backward over each order.
TEST_F(SeekTest, TagOrderWalksKeysThenRecordNumbers) {
  struct OrderCase {
    const char* tag;
    std::vector<std::int64_t> recnos;
  };
  const OrderCase cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7}},
      {"NAME", {5, 2, 7, 1, 6, 4, 3}},  // binary order: upper case before lower case
      {"UNAME", {5, 2, 3, 7, 1, 6, 4}},
      {"NUMDESC", {6, 4, 1, 7, 3, 2, 5}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.tag);
    ORV_ASSERT_OK(t_->SelectTag(c.tag));
    std::vector<std::int64_t> forward;
    ORV_ASSERT_OK(t_->First());
    // Next on the last record sets eof but keeps the cursor there, so the loop must test eof, not
    // a change of recno.
    while (!t_->eof()) {
      forward.push_back(t_->recno());
      ORV_ASSERT_OK(t_->Next());
    }
    EXPECT_EQ(forward, c.recnos);
    EXPECT_EQ(t_->recno(), c.recnos.back()) << "Next at the end stays on the last record";
    std::vector<std::int64_t> backward;
    ORV_ASSERT_OK(t_->Last());
    // Prior works the same way at the front with bof, and the list read backward, once reversed,
    // must equal the forward one.
    while (!t_->bof()) {
      backward.push_back(t_->recno());
      ORV_ASSERT_OK(t_->Prior());
    }
    EXPECT_EQ(std::vector<std::int64_t>(backward.rbegin(), backward.rend()), c.recnos);
  }
}

// Each term pairs a field name with the text wanted, and all terms must match in the same record.
struct LocateCase {
  const char* name;
  std::vector<std::pair<std::string_view, std::string_view>> terms;
  LocateOptions options;
  bool expect_found;
  std::int64_t expect_recno;  // -1 = unchanged
};

TEST_F(SeekTest, LocateCases) {
  // The search starts at the top, not at the cursor: Shop is found at record 2 although the cursor
  // stands on 3. ACTIVE is not set by the fixture, so the logical case matches the default T in
  // record 1.
  const LocateCase cases[] = {
      {"equal text", {{"NAME", "Shop"}}, {}, true, 2},
      {"with case by default", {{"NAME", "SHOP"}}, {}, false, -1},
      {"without case", {{"NAME", "SHOP"}}, {.no_case = true}, true, 2},
      {"no partial match by default", {{"NAME", "Shopp"}}, {}, false, -1},
      {"partial", {{"NAME", "Shopp"}}, {.partial = true}, true, 4},
      {"partial without case", {{"NAME", "sHOPC"}}, {.no_case = true, .partial = true}, true, 6},
      {"trailing blanks ignored", {{"NAME", "Alpha   "}}, {}, true, 5},
      {"two terms", {{"NAME", "Shop"}, {"CITY", "Bergen"}}, {}, true, 7},
      {"a number", {{"NUM", "30"}}, {}, true, 4},
      {"logical", {{"ACTIVE", "T"}}, {}, true, 1},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ORV_ASSERT_OK(t_->SelectTag(""));
    ORV_ASSERT_OK(t_->Go(3));
    auto r = t_->Locate(std::span<const std::pair<std::string_view, std::string_view>>(c.terms),
                        c.options);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, c.expect_found);
    // A miss has to leave the cursor on record 3, where Go put it.
    EXPECT_EQ(t_->recno(), c.expect_recno == -1 ? 3 : c.expect_recno);
  }
}

TEST_F(SeekTest, LocateFollowsTheSelectedOrder) {
  ORV_ASSERT_OK(t_->SelectTag("NUMDESC"));
  auto r = t_->Locate("NAME", "Shop");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(*r);
  EXPECT_EQ(t_->recno(), 7);  // NUM 12 comes before NUM 10 in descending order
  // An unknown field name throws, whereas a value that is not found is an ordinary false result.
  // The cast discards the return value on purpose.
  EXPECT_THROW(static_cast<void>(t_->Locate("NOSUCH", "x")), FieldNotFound);
}

}  // namespace
}  // namespace orv::xbase
