/*
 * Checks how network names stored under RC4 are turned back into text and found by address. One
 * helper enciphers names into 50-byte fields and another builds address ranges from them; these
 * feed a test of single lookups and a test that writes the names into a table of clients.
 * Enciphering and lookup share one key, so the expected names can stand in plain text.
 */
#include "mergemonitor/data/address_names.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/xbase/database.h"
#include "shared/funcs.h"
#include "shared/statistics/statistics_catalogue.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

using test::TempFolder;

const shared::StoredValueKey kKey = shared::DefaultStoredValueKey();

// The name is padded with zero bytes to 50 before enciphering, so the padding can be cut only
// after deciphering. RC4 is its own inverse under the same key. The name must fit in 50 bytes, as
// the copy does not check the length.
std::string Encipher(std::string_view name) {
  std::string buf(50, '\0');
  std::copy(name.begin(), name.end(), buf.begin());
  return shared::Rc4(buf, kKey.bytes.data(), kKey.bytes.size());
}

std::vector<NameRange> Ranges(int extra = 10) {
  std::vector<NameRange> r;
  r.push_back(
      {shared::IpToNumber("10.0.0.0"), shared::IpToNumber("10.0.0.255"), Encipher("Head Office")});
  r.push_back({shared::IpToNumber("10.0.1.0"), shared::IpToNumber("10.0.1.255"), Encipher("")});
  for (int i = 0; i < extra; ++i)
    r.push_back(
        {shared::IpToNumber("20.0.0.0") + i * 256, 0, Encipher("Net " + std::to_string(i))});
  return r;
}

TEST(AddressNamesTest, Rc4DeciphersWhatItEnciphered) {
  const std::string plain = "Example Networks Ltd";
  const std::string stored = Encipher(plain);
  ASSERT_EQ(stored.size(), 50u);
  EXPECT_NE(stored.substr(0, plain.size()), plain);
  const std::string back = DecipherName(stored, kKey);
  ASSERT_EQ(back.size(), 50u);
  EXPECT_EQ(back.substr(0, plain.size()), plain);
  EXPECT_EQ(CutName(back), plain) << "the zero bytes after the name are cut";
}

TEST(AddressNamesTest, LooksNamesUpByRange) {
  AddressNames names(Ranges(), kKey);
  EXPECT_EQ(names.LookupAddressName("10.0.0.7"), "Head Office");
  EXPECT_EQ(names.LookupAddressName("10.0.0.7"), "Head Office");
  EXPECT_EQ(names.searches(), 1) << "the same address twice: one search";
  EXPECT_EQ(names.LookupAddressName("10.0.1.9"), "10.0.1.9") << "a name of zero bytes";
  EXPECT_EQ(names.LookupAddressName("10.0.2.1"), "10.0.2.1") << "past the end of its range";
  EXPECT_EQ(names.LookupAddressName("9.255.255.255"), "9.255.255.255") << "before every range";
  EXPECT_EQ(names.LookupAddressName("20.0.3.1"), "Net 3");
  EXPECT_EQ(names.LookupAddressName("2001:db8::ff00:42:8329"), "2001:db8::ff00:42:8329");
}

// Joins the first column of every row, each value followed by a semicolon and NULL as empty text,
// so one comparison covers both the values and the row order.
std::string Scalar(xbase::Database& db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr);
  std::string out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out += std::string(p ? p : "") + ";";
  }
  sqlite3_finalize(st);
  return out;
}

TEST(AddressNamesTest, ResolvesTheUnresolvedClientsOfIpMain) {
  TempFolder dir;
  auto db_or = xbase::Database::Open(dir.path(), "statistics.db", shared::StatisticsCatalogue());
  ASSERT_TRUE(db_or.ok());
  xbase::Database& db = **db_or;
  ASSERT_TRUE(db.EnsureTable("IPMain").ok());
  ASSERT_TRUE(db.ExecuteNoValues(
                    "INSERT INTO IPMain (IP, IPRESOLVED, RESOLVED) VALUES "
                    "('10.0.0.7', '10.0.0.7', 0), ('20.0.1.5', '', 0), ('10.0.0.8', 'known', 1), "
                    "('30.0.0.1', '30.0.0.1', 0)")
                  .ok());
  {
    AddressNames few(Ranges(5), kKey);  // at most 9 ranges: nothing is resolved
    auto n = few.ResolveAddresses(db);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 0);
  }
  AddressNames names(Ranges(), kKey);
  auto n = names.ResolveAddresses(db);
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 3);
  EXPECT_EQ(Scalar(db, "SELECT IPRESOLVED || '/' || RESOLVED FROM IPMain ORDER BY rowid"),
            "Head Office/1;Net 1/1;known/1;Net 9/1;");
}

}  // namespace
}  // namespace orv::merge
