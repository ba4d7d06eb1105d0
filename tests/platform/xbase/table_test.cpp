/*
 * Checks how the table layer stores, converts, locks, deletes and rolls back records, using real
 * files in a temporary folder. The fixture opens one Database for each test, and the test opens
 * Table handles on it; a second handle or a second Database stands for another user of the same
 * file. A write goes through Append or Edit, then the Set calls, then Post, after which the record
 * is read back. The tests for older files first make a table with plain SQLite and then let the
 * layer open it.
 */
#include "platform/xbase/table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/xbase/test_tables.h"

namespace orv::xbase {
namespace {

using testing::TempFolder;
using testing::TestCatalogue;

// The members are destroyed in reverse order, so the database closes before its folder goes. Table
// handles are locals of the tests and are gone before both.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = Database::Open(dir_.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(db).value();
  }
  // A failed open is recorded here and gives a null pointer, so callers check the pointer before
  // they use it.
  std::unique_ptr<Table> OpenTable(std::string_view name, TableOptions o = {}) {
    auto t = Table::Open(*db_, name, o);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(t).value() : nullptr;
  }
  // A failed assertion in here ends this helper, not the test that called it. On success the
  // cursor is left on the new record.
  static void AddShop(Table& t, std::string_view name, std::int64_t num = 0) {
    ORV_ASSERT_OK(t.Append());
    ORV_ASSERT_OK(t.SetString("NAME", name));
    ORV_ASSERT_OK(t.SetInt("NUM", num));
    ORV_ASSERT_OK(t.Post());
  }
  // Walks the visible records in the selected order. This moves the caller's cursor to the end, so
  // a test that needs a certain record has to Go there again.
  static std::vector<std::string> Names(Table& t) {
    std::vector<std::string> out;
    EXPECT_TRUE(t.First().ok());
    while (!t.eof()) {
      out.push_back(t.GetString("NAME"));
      EXPECT_TRUE(t.Next().ok());
    }
    return out;
  }
  // A single attempt with a delay of 1 ms makes a lock conflict come back as kBusy almost at once
  // instead of being waited out.
  static TableOptions Quick(OpenMode mode = OpenMode::kShared) {
    TableOptions o;
    o.mode = mode;
    o.lock_attempts = 1;
    o.lock_delay = std::chrono::milliseconds(1);
    return o;
  }

  TempFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(TableTest, NewRecordHoldsTheCatalogueDefaults) {
  auto t = OpenTable("shops");
  ASSERT_TRUE(t);
  // An empty table is at both ends at once and has no record, so a loop on either eof or bof does
  // not start.
  EXPECT_TRUE(t->eof() && t->bof() && !t->has_record());
  ORV_ASSERT_OK(t->Append());
  ORV_ASSERT_OK(t->Post());
  EXPECT_EQ(t->GetString("NAME"), "");
  EXPECT_EQ(t->GetString("AMOUNT"), "1.5");
  EXPECT_EQ(t->GetString("ACTIVE"), "T");
  EXPECT_TRUE(t->GetBool("ACTIVE"));
  EXPECT_EQ(t->GetString("CITY"), "Oslo");
  EXPECT_EQ(t->GetDate("SINCE"), 0);
  EXPECT_EQ(t->recno(), 1);
}

// For input that is refused, read_back is not looked at.
struct FieldCase {
  const char* name;
  const char* field;
  std::string input;
  bool accepted;
  std::string read_back;  // GetString after Post
};

// Each case gets a record of its own, so no value carries over to the next. Widths count bytes:
// nine letters and a two-byte character make 11 bytes for a width of 10, and since half a
// character may not stay, nine letters remain. Six such characters, 12 bytes, are cut to five.
TEST_F(TableTest, FieldWritesAreCutAndConverted) {
  const FieldCase cases[] = {
      {"text cut at the width", "NAME", "abcdefghijkl", true, "abcdefghij"},
      {"trailing blanks dropped", "NAME", "abc   ", true, "abc"},
      {"leading blanks kept", "NAME", "  lead", true, "  lead"},
      {"exactly the width", "NAME", "0123456789", true, "0123456789"},
      {"no half UTF-8 character at the cut", "NAME", "abcdefghi\xc3\xa9", true, "abcdefghi"},
      {"whole UTF-8 characters up to the width", "NAME",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true,
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"logical T", "ACTIVE", "T", true, "T"},
      {"logical .F.", "ACTIVE", ".F.", true, "F"},
      {"logical y", "ACTIVE", "y", true, "T"},
      {"logical nonsense refused", "ACTIVE", "maybe", false, ""},
      {"number", "AMOUNT", "12.25", true, "12.25"},
      {"blank number is 0", "AMOUNT", "", true, "0"},
      {"no number refused", "AMOUNT", "12abc", false, ""},
      {"integer", "NUM", "42", true, "42"},
      {"date", "SINCE", "20240229", true, "20240229"},
      {"no such day refused", "SINCE", "20230229", false, ""},
      {"blank date", "SINCE", "", true, ""},
      {"memo keeps everything", "NOTES", "line 1\r\nline 2  ", true, "line 1\r\nline 2  "},
  };
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ORV_ASSERT_OK(t->Append());
    const Status s = t->SetString(c.field, c.input);
    EXPECT_EQ(s.ok(), c.accepted) << s.ToString();
    // A refused value fails just that call; the new record can still be posted.
    ORV_ASSERT_OK(t->Post());
    if (c.accepted) {
      EXPECT_EQ(t->GetString(c.field), c.read_back);
    }
  }
}

TEST_F(TableTest, RawBytesAndDatesRoundTrip) {
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  ORV_ASSERT_OK(t->Append());
  // The length is given because the text starts with a NUL, at which a plain literal would end.
  const std::string bytes("\x00\x01 \xff\x7f", 5);
  ORV_ASSERT_OK(t->SetBytes("RAW", bytes));
  ORV_ASSERT_OK(t->SetDate("SINCE", 45351));  // 29 Feb 2024
  ORV_ASSERT_OK(t->SetBool("ACTIVE", false));
  // A fraction written to an integer field is rounded, not cut: 7.6 reads back as 8.
  ORV_ASSERT_OK(t->SetDouble("NUM", 7.6));
  ORV_ASSERT_OK(t->Post());
  EXPECT_EQ(t->GetBytes("RAW"), bytes.substr(0, 4));  // cut at four bytes, NUL and blank kept
  EXPECT_EQ(t->GetString("SINCE"), "20240229");
  EXPECT_EQ(t->GetDate("SINCE"), 45351);
  EXPECT_FALSE(t->GetBool("ACTIVE"));
  EXPECT_EQ(t->GetInt("NUM"), 8);
  // Day numbers count from 30 December 1899 as day 0, so 31 December is 1 and 1 January 1900 is 2.
  EXPECT_EQ(DayNumberToDateText(2), "19000101");
  EXPECT_EQ(DateTextToDayNumber("18991230"), 0);  // the epoch itself is day 0, which is "blank"
  // Malformed text also gives 0, so a caller cannot tell it from a blank date by the number alone.
  EXPECT_EQ(DateTextToDayNumber("2024x229"), 0);
}

TEST_F(TableTest, FieldAccessRules) {
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  AddShop(*t, "Shop");
  // Post has put the table back into browsing, where a write is refused with a status. A wrong
  // field name is treated differently: it throws, for reads and writes alike.
  EXPECT_EQ(t->SetString("NAME", "x").code(), Code::kInvalid) << "writes need Edit or Append";
  EXPECT_THROW(static_cast<void>(t->GetString("NOSUCH")), FieldNotFound);
  EXPECT_THROW(static_cast<void>(t->SetString("NOSUCH", "x")), FieldNotFound);
  EXPECT_EQ(t->GetString("name"), "Shop") << "field names are matched without case";
}

TEST_F(TableTest, EditCancelAndPost) {
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  AddShop(*t, "Old");
  ORV_ASSERT_OK(t->Edit());
  ORV_ASSERT_OK(t->SetString("NAME", "New"));
  // Cancel drops the buffered edit, so the value read next is the stored one.
  t->Cancel();
  EXPECT_EQ(t->GetString("NAME"), "Old");
  ORV_ASSERT_OK(t->Edit());
  ORV_ASSERT_OK(t->SetString("NAME", "New"));
  ORV_ASSERT_OK(t->First());  // moving posts the edit first
  EXPECT_EQ(t->GetString("NAME"), "New");
  ORV_ASSERT_OK(t->Append());
  ORV_ASSERT_OK(t->SetString("NAME", "Dropped"));
  t->Cancel();
  EXPECT_EQ(t->GetString("NAME"), "New") << "cancelled append returns to the record before";
  // The cancelled append left no row behind, so the one shop is still all there is.
  EXPECT_EQ(*t->RecordCount(), 1);
}

// Two handles change different fields of one record in turn, and both changes must survive.
TEST_F(TableTest, PostWritesOnlyTheChangedFields) {
  auto a = OpenTable("Shops");
  auto b = OpenTable("Shops");
  ASSERT_TRUE(a && b);
  AddShop(*a, "Shop", 1);
  // This read leaves b holding the old name, so its later Edit has something out of date to
  // refresh.
  ORV_ASSERT_OK(b->First());
  ORV_ASSERT_OK(a->Edit());
  ORV_ASSERT_OK(a->SetString("NAME", "Renamed"));
  ORV_ASSERT_OK(a->Post());
  ORV_ASSERT_OK(b->Edit());  // rereads the record under its lock
  EXPECT_EQ(b->GetString("NAME"), "Renamed");
  ORV_ASSERT_OK(b->SetInt("NUM", 2));
  // NUM is the one field b has set, so posting it must leave the name written by a alone.
  ORV_ASSERT_OK(b->Post());
  ORV_ASSERT_OK(a->First());
  EXPECT_EQ(a->GetString("NAME"), "Renamed");
  EXPECT_EQ(a->GetInt("NUM"), 2);
}

// Three opens follow one after another on the same file: shared, showing deleted records, and
// exclusive. Each block closes its handle, which the exclusive open at the end needs.
TEST_F(TableTest, DeletedRecordsHiddenCountedUntilPack) {
  {
    auto t = OpenTable("Shops");
    ASSERT_TRUE(t);
    for (const char* n : {"a", "b", "c", "d", "e"}) AddShop(*t, n);
    ORV_ASSERT_OK(t->Go(2));
    ORV_ASSERT_OK(t->Delete());
    EXPECT_EQ(t->GetString("NAME"), "c") << "delete moves on to the next record";
    ORV_ASSERT_OK(t->Go(5));
    ORV_ASSERT_OK(t->Delete());
    EXPECT_EQ(t->GetString("NAME"), "d") << "deleting the last record moves back";
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"a", "c", "d"}));
    // RecordCount includes the records marked deleted, so it stays 5 while the walk shows three
    // names.
    EXPECT_EQ(*t->RecordCount(), 5);
    EXPECT_EQ(t->Go(2).code(), Code::kNotFound) << "a deleted record is not visible";
    EXPECT_EQ(t->Pack().code(), Code::kRefused) << "pack needs an exclusive open";
    EXPECT_EQ(t->Zap().code(), Code::kRefused);
  }
  {
    TableOptions o;
    o.show_deleted = true;
    auto t = OpenTable("Shops", o);
    ASSERT_TRUE(t);
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ORV_ASSERT_OK(t->Go(2));
    EXPECT_TRUE(t->deleted());
    // With b recalled, e is the one record still marked, so the Pack below goes from five records
    // to four.
    ORV_ASSERT_OK(t->Recall());
    EXPECT_FALSE(t->deleted());
  }
  {
    auto t = OpenTable("Shops", Quick(OpenMode::kExclusive));
    ASSERT_TRUE(t);
    ORV_ASSERT_OK(t->Pack());
    EXPECT_EQ(*t->RecordCount(), 4);
    std::vector<std::int64_t> recnos;
    ORV_ASSERT_OK(t->First());
    while (!t->eof()) {
      recnos.push_back(t->recno());
      ORV_ASSERT_OK(t->Next());
    }
    EXPECT_EQ(recnos, (std::vector<std::int64_t>{1, 2, 3, 4})) << "pack renumbers";
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"a", "b", "c", "d"}));
    // After packing, numbering continues from the highest record left: four remain, so the new one
    // is 5.
    AddShop(*t, "f");
    EXPECT_EQ(t->recno(), 5);
    // Zap removes all records, marked or not, and leaves the table in the same state as a new one.
    ORV_ASSERT_OK(t->Zap());
    EXPECT_EQ(*t->RecordCount(), 0);
    EXPECT_TRUE(t->eof() && t->bof());
  }
}

// Shared opens can stand side by side, but an exclusive one needs the table to itself, and while
// it is held any further open is kBusy.
TEST_F(TableTest, ExclusiveOpenExcludesEveryOtherOpen) {
  auto shared = OpenTable("Shops", Quick());
  ASSERT_TRUE(shared);
  auto refused = Table::Open(*db_, "Shops", Quick(OpenMode::kExclusive));
  EXPECT_EQ(refused.status().code(), Code::kBusy);
  auto second_shared = OpenTable("Shops", Quick());
  EXPECT_TRUE(second_shared);
  // Both shared handles must be gone before the exclusive open can work; one is released by Close,
  // the other by its destruction.
  ORV_ASSERT_OK(shared->Close());
  second_shared.reset();
  auto exclusive = OpenTable("Shops", Quick(OpenMode::kExclusive));
  ASSERT_TRUE(exclusive);
  EXPECT_EQ(Table::Open(*db_, "Shops", Quick()).status().code(), Code::kBusy);
  EXPECT_EQ(Table::Open(*db_, "Shops", Quick(OpenMode::kExclusive)).status().code(), Code::kBusy);
  EXPECT_TRUE(OpenTable("Days", Quick(OpenMode::kExclusive))) << "another table is not affected";
  // A second Database on the same folder (as another program would have) is refused as well.
  auto other_db = Database::Open(dir_.path(), "t.db", TestCatalogue());
  ASSERT_TRUE(other_db.ok());
  EXPECT_EQ(Table::Open(**other_db, "Shops", Quick()).status().code(), Code::kBusy);
  // Once the exclusive handle is destroyed, the other Database can open the table, so the lock
  // does not outlast its handle.
  exclusive.reset();
  EXPECT_TRUE(Table::Open(**other_db, "Shops", Quick()).ok());
}

TEST_F(TableTest, RecordLocksBetweenHandles) {
  auto a = OpenTable("Shops", Quick());
  auto b = OpenTable("Shops", Quick());
  ASSERT_TRUE(a && b);
  AddShop(*a, "one");
  AddShop(*a, "two");
  ORV_ASSERT_OK(a->Go(1));
  ORV_ASSERT_OK(a->Edit());
  // Moving to a record that another handle is editing is allowed; it is Edit and Delete that need
  // the lock and report kBusy.
  ORV_ASSERT_OK(b->Go(1));
  EXPECT_EQ(b->Edit().code(), Code::kBusy);
  EXPECT_EQ(b->Delete().code(), Code::kBusy);
  ORV_ASSERT_OK(b->Go(2));
  ORV_EXPECT_OK(b->Edit()) << "another record is free";
  // Cancel ends the edit of record 2, so that b can move back to record 1 with nothing pending.
  b->Cancel();
  ORV_ASSERT_OK(a->Post());
  ORV_ASSERT_OK(b->Go(1));
  ORV_EXPECT_OK(b->Edit()) << "post released the lock";
}

TEST_F(TableTest, LockAttemptsWaitForARelease) {
  auto a = OpenTable("Shops", Quick());
  ASSERT_TRUE(a);
  AddShop(*a, "one");
  TableOptions patient = Quick();
  // 50 attempts with 10 ms between them wait about half a second, well over the 60 ms after which
  // the other thread lets go.
  patient.lock_attempts = 50;
  patient.lock_delay = std::chrono::milliseconds(10);
  auto b = OpenTable("Shops", patient);
  ASSERT_TRUE(b);
  ORV_ASSERT_OK(a->Edit());
  // While this thread runs, the main thread leaves a alone and works with b, so the handle is not
  // used from two threads at once.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    a->Cancel();
  });
  const Status s = b->Edit();
  // The join comes before the result is checked, because destroying a std::thread that is still
  // joinable ends the program.
  releaser.join();
  ORV_EXPECT_OK(s);
}

TEST_F(TableTest, AfterAppendHooksFillTheNewRecord) {
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  // The hook runs inside Append, while the new record can still be written, so its value is there
  // before Post.
  t->AddAfterAppend([](Table& table) { return table.SetString("CITY", "Bergen"); });
  ORV_ASSERT_OK(t->Append());
  EXPECT_EQ(t->GetString("CITY"), "Bergen");
  ORV_ASSERT_OK(t->Post());
  // An error from a hook becomes the result of Append and drops the new record: the table is back
  // in browsing and the count stays 1.
  t->AddAfterAppend([](Table&) { return Status::Refused("no"); });
  EXPECT_EQ(t->Append().code(), Code::kRefused);
  EXPECT_EQ(t->state(), State::kBrowse);
  EXPECT_EQ(*t->RecordCount(), 1);
}

TEST_F(TableTest, TransactionsNestAndRollBack) {
  auto t = OpenTable("Shops");
  ASSERT_TRUE(t);
  ORV_ASSERT_OK(db_->Begin());
  AddShop(*t, "outer");
  ORV_ASSERT_OK(db_->Begin());
  AddShop(*t, "inner");
  // The inner rollback takes back just what followed the inner Begin; the outer transaction stays
  // open and its Commit keeps the first shop.
  ORV_ASSERT_OK(db_->Rollback());
  ORV_ASSERT_OK(db_->Commit());
  EXPECT_EQ(Names(*t), (std::vector<std::string>{"outer"}));
  {
    // A Transaction that goes out of scope without a commit rolls back, which also covers leaving
    // a block early on an error.
    Transaction txn(*db_);
    ORV_ASSERT_OK(txn.status());
    AddShop(*t, "dropped");
  }  // no commit: rolled back
  EXPECT_EQ(Names(*t), (std::vector<std::string>{"outer"}));
  // With no transaction left open, Commit is an error and not a silent success.
  EXPECT_EQ(db_->Commit().code(), Code::kInvalid);
}

TEST_F(TableTest, UnknownTablesAndFolders) {
  EXPECT_EQ(Table::Open(*db_, "NoSuchTable").status().code(), Code::kNotFound);
  EXPECT_EQ(Database::Open(dir_.path() / "missing", "t.db", TestCatalogue()).status().code(),
            Code::kNotFound);
  DatabaseOptions ro;
  // A read-only open does not create a file, so a missing one is reported as kNotFound.
  ro.read_only = true;
  EXPECT_EQ(Database::Open(dir_.path(), "other.db", TestCatalogue(), ro).status().code(),
            Code::kNotFound);
}

TEST_F(TableTest, OlderFileGetsMissingColumnsAndKeepsRows) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() / "old.db").c_str(), &raw), SQLITE_OK);
  // This table has neither PAGE nor the _DELETED column, and no index for the tag used below.
  ASSERT_EQ(
      sqlite3_exec(raw,
                   "CREATE TABLE Days(DDATE TEXT, HITS REAL); INSERT INTO Days VALUES('45000', 3);",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(raw);
  auto db = Database::Open(dir_.path(), "old.db", TestCatalogue());
  ASSERT_TRUE(db.ok());
  auto t = Table::Open(**db, "days");
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ((*t)->GetString("DDATE"), "45000");
  EXPECT_EQ((*t)->GetDouble("HITS"), 3);
  EXPECT_EQ((*t)->GetString("PAGE"), "");
  ORV_ASSERT_OK((*t)->SelectTag("DDATE"));
  // Finding the row by an empty PAGE shows that the added column holds its default for old rows
  // too, and that the tag covers them.
  auto found = (*t)->Seek({"45000", ""});
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(*found);
}

// An older file opened read-only is not changed: each field it lacks reads as the value the
// column gets when the file is next opened for writing (its default), never as the field's name.
TEST_F(TableTest, OlderFileOpenedReadOnlyReadsMissingFieldsAsTheirDefaults) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() / "old.db").c_str(), &raw), SQLITE_OK);
  // Besides the deletion mark, the file has just NAME and NUM, so the other fields read below have
  // no column behind them.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE Shops(NAME TEXT, NUM INTEGER, \"_DELETED\" INTEGER NOT NULL "
                         "DEFAULT 0); INSERT INTO Shops (NAME, NUM) VALUES ('corner', 7);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  DatabaseOptions ro;
  ro.read_only = true;
  auto db = Database::Open(dir_.path(), "old.db", TestCatalogue(), ro);
  ASSERT_TRUE(db.ok()) << db.status().ToString();
  auto t = Table::Open(**db, "Shops");
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ((*t)->GetString("NAME"), "corner");
  EXPECT_EQ((*t)->GetInt("NUM"), 7);
  // The value comes from the catalogue, since the file has no CITY column and a read-only open may
  // not add one.
  EXPECT_EQ((*t)->GetString("CITY"), "Oslo");
  EXPECT_EQ((*t)->GetDouble("AMOUNT"), 1.5);
  EXPECT_TRUE((*t)->GetBool("ACTIVE"));
  EXPECT_EQ((*t)->GetDate("SINCE"), 0);
  EXPECT_EQ((*t)->GetString("NOTES"), "");
  // StoresField tells whether the file itself has the column, matching names without case. CITY
  // reads as Oslo, yet is reported as not stored.
  EXPECT_TRUE((*db)->StoresField("shops", "num"));
  EXPECT_FALSE((*db)->StoresField("Shops", "CITY"));
  // The same reads once the file has been opened for writing and given the columns.
  t->reset();
  // The table handle is released before its database, and both before the file is opened for
  // writing.
  db->reset();
  auto rw = Database::Open(dir_.path(), "old.db", TestCatalogue());
  ASSERT_TRUE(rw.ok());
  auto written = Table::Open(**rw, "Shops");
  ASSERT_TRUE(written.ok()) << written.status().ToString();
  EXPECT_EQ((*written)->GetString("CITY"), "Oslo");
  EXPECT_EQ((*written)->GetDouble("AMOUNT"), 1.5);
  EXPECT_TRUE((*written)->GetBool("ACTIVE"));
  // The open for writing has added the column, so the same value, Oslo, now comes from the file.
  EXPECT_TRUE((*rw)->StoresField("Shops", "CITY"));
}

}  // namespace
}  // namespace orv::xbase
