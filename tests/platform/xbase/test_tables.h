/*
 * Supplies the table tests with one shared catalogue, a row count that bypasses the table layer,
 * and assertions that turn a failed Status into a test failure showing its text.
 */
#pragma once
// A small catalogue and a temporary folder for the table layer's tests.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/xbase/catalogue.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"
#include "support/temp_folder.h"

namespace orv::xbase::testing {

// The rows of the scratch table "big" the file-layer tests fill, read on a raw connection; -1 when
// the statement fails.
inline std::int64_t CountRows(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM big", -1, &st, nullptr) != SQLITE_OK) return -1;
  // An aggregate without GROUP BY yields one row even for an empty table, so 0 means no rows and
  // -1 a failed step.
  const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

// Built on the first call and never deleted, so the reference stays valid until the process ends.
inline const Catalogue& TestCatalogue() {
  static const Catalogue* cat = [] {
    auto* c = new Catalogue();
    Status s = c->Add({
        TableDef("Shops",
                 {CharField("NAME", 10), IntegerField("NUM"), NumericField("AMOUNT", 12, 2, 1.5),
                  LogicalField("ACTIVE", true), DateField("SINCE"), MemoField("NOTES"),
                  BytesField("RAW", 4), CharField("CITY", 8, "Oslo")},
                 {Tag("NAME", "NAME"), Tag("UNAME", "UPPER(NAME)"), Tag("CITYNAME", "CITY+NAME"),
                  Tag("NUM", "NUM"), Tag("NUMDESC", "NUM", true)}),
        TableDef("Days", {CharField("DDATE", 5), CharField("PAGE", 30), NumericField("HITS")},
                 {Tag("DDATE", "DDATE+PAGE")}),
    });
    // ADD_FAILURE is used because ASSERT_ macros need a function returning void; only the test
    // that makes the first call reports the failure.
    if (!s.ok()) ADD_FAILURE() << s.ToString();
    return c;
  }();
  return *cat;
}

using test::TempFolder;

inline ::testing::AssertionResult IsOk(const Status& s) {
  if (s.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s.ToString();
}

// Returns from the calling function on failure, so that function must return void; the leading ::
// lets it work from other namespaces.
#define ORV_ASSERT_OK(expr) ASSERT_TRUE(::orv::xbase::testing::IsOk(expr))
#define ORV_EXPECT_OK(expr) EXPECT_TRUE(::orv::xbase::testing::IsOk(expr))

}  // namespace orv::xbase::testing
