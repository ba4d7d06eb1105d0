// The flush writer's many-record appends: records written in batches, with values that repeat
// and change from one record to the next, a seek in the middle, and the rest one by one.

#include "mergemonitor/aggregators/flush_writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "support/fault_vfs.h"

namespace orv::agg::testing {
namespace {

TEST(FlushWriterTest, BatchedAppendsStoreEveryValueOfEveryRecord) {
  // File types as given and as stored: cut at the field's 10 bytes (never inside a UTF-8
  // sequence), trailing blanks dropped, an empty text stored empty; the pattern of twelve runs
  // against every statement's rows, so a row's held value and the new one differ in each way.
  const std::pair<const char*, const char*> kTypes[] = {
      {"", ""},
      {".htm", ".htm"},
      {".htm", ".htm"},
      {".htm  ", ".htm"},
      {"", ""},
      {".gif", ".gif"},
      {".javascript", ".javascrip"},
      {"abcdefghi\xc3\xbc", "abcdefghi"},
      {"   ", ""},
      {".htm", ".htm"},
      {".gif ", ".gif"},
      {".javascrip", ".javascrip"},
  };
  constexpr int kRecords = 100;
  // 0: the writer's own number of records a statement; 3 and 64: fewer and more than the records
  // between the seek and the end of a hand-off below.
  for (const std::size_t batch_rows : {std::size_t{0}, std::size_t{3}, std::size_t{64}}) {
    SCOPED_TRACE("records a statement: " + std::to_string(batch_rows));
    RunFixture f;
    ASSERT_TRUE(f.db->EnsureAllTables().ok());
    FlushSpec spec;
    spec.table = "FileStat";
    spec.tag = "FILESTAT";
    spec.sums = {"HITS", "NKB"};
    spec.sum_kinds = {SumKind::kInteger, SumKind::kFloat};
    spec.on_append = {"FILETYPE"};
    spec.always = {"EXITPAGE"};
    spec.batch_appends = true;
    spec.batch_rows = batch_rows;

    // 100 records in key order, so all but the last few are appended in batches; the exit count
    // changes every twenty.
    std::vector<std::string> days, indexes;
    for (int i = 0; i < kRecords; ++i) {
      days.push_back(std::to_string(45000 + i));
      indexes.push_back(i % 2 == 0 ? "         1" : "         2");
    }
    const std::size_t n_types = std::size(kTypes);
    Rows expected;
    ORV_ASSERT_OK(f.db->Begin());
    {
      auto writer = FlushWriter::Prepare(*f.db, spec);
      ORV_ASSERT_OK(writer.status());
      for (int i = 0; i < kRecords; ++i) {
        const auto& type = kTypes[static_cast<std::size_t>(i) % n_types];
        const FlushValue keys[] = {FlushValue::Text(days[i]), FlushValue::Text(indexes[i])};
        const FlushValue sums[] = {FlushValue::Int(1 + i % 5), FlushValue::Int(i % 3)};
        const FlushValue on_append[] = {FlushValue::Text(type.first)};
        const FlushValue always[] = {FlushValue::Int(i / 20)};
        bool appended = false;
        ORV_ASSERT_OK(writer->Write(keys, sums, on_append, always, &appended));
        EXPECT_TRUE(appended);
        expected.push_back({days[i], indexes[i], type.second, std::to_string(1 + i % 5),
                            std::to_string(i % 3) + ".0", std::to_string(i / 20)});
        if (i == 70) {
          // The end of a hand-off: what is bound is written and the parameters let go of the
          // caller's texts, so the next records bind every value again.
          ORV_ASSERT_OK(writer->Finish());
        }
        if (i == 40) {
          // A key below the largest: the queued records are written before the seek finds it.
          const FlushValue again[] = {FlushValue::Text(days[10]), FlushValue::Text(indexes[10])};
          const FlushValue more[] = {FlushValue::Int(100), FlushValue::Int(7)};
          const FlushValue exits[] = {FlushValue::Int(9)};
          ORV_ASSERT_OK(writer->Write(again, more, on_append, exits, &appended));
          EXPECT_FALSE(appended);
        }
      }
      ORV_ASSERT_OK(writer->Finish());
    }
    ORV_ASSERT_OK(f.db->Commit());
    expected[10][3] = std::to_string(1 + 10 % 5 + 100);
    expected[10][4] = std::to_string(10 % 3 + 7) + ".0";
    expected[10][5] = std::to_string(9);
    EXPECT_EQ(
        f.Q("SELECT DDATE, MYINDEX, FILETYPE, HITS, NKB, EXITPAGE FROM FileStat ORDER BY rowid"),
        expected);
    // Texts stay texts (an empty one is not NULL), numbers numbers.
    EXPECT_EQ(f.Q("SELECT DISTINCT typeof(FILETYPE), typeof(HITS), typeof(NKB), typeof(EXITPAGE) "
                  "FROM FileStat"),
              (Rows{{"text", "integer", "real", "integer"}}));
  }
}

// A caller that knows which values of a run's records differ from the record a statement
// before (the complete log's line thread, for its writer thread) marks them, and the writer binds
// only those. The marks hold only while the run's records are its rows: after a record that was
// not appended in a row (a seek) they are not taken until the next run.
TEST(FlushWriterTest, MarkedRecordsOfARunStoreEveryValue) {
  constexpr std::size_t kRows = 3;
  constexpr int kRecords = 40;
  const char* kTypes[] = {".htm", ".gif", ".htm", ".htm", ".css"};  // five against rows of three
  RunFixture f;
  ASSERT_TRUE(f.db->EnsureAllTables().ok());
  FlushSpec spec;
  spec.table = "FileStat";
  spec.tag = "FILESTAT";
  spec.sums = {"HITS"};
  spec.sum_kinds = {SumKind::kInteger};
  spec.always = {"FILETYPE", "EXITPAGE"};
  spec.batch_appends = true;
  spec.batch_rows = kRows;

  struct Record {
    std::string day, index;
    FlushValue keys[2], sums[1], always[2];
  };
  std::vector<Record> records(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    Record& r = records[static_cast<std::size_t>(i)];
    r.day = std::to_string(45000 + i);
    r.index = "         1";
  }
  // Record 25 is a key stored before (a seek); the run ends (Finish) after record 30.
  records[25].day = records[5].day;
  Rows expected;
  ORV_ASSERT_OK(f.db->Begin());
  {
    auto writer = FlushWriter::Prepare(*f.db, spec);
    ORV_ASSERT_OK(writer.status());
    std::size_t run_first = 0;  // the run's first record
    for (std::size_t i = 0; i < records.size(); ++i) {
      Record& r = records[i];
      r.keys[0] = FlushValue::Text(r.day);
      r.keys[1] = FlushValue::Text(r.index);
      r.sums[0] = FlushValue::Int(static_cast<std::int64_t>(1 + i % 4));
      r.always[0] = FlushValue::Text(kTypes[i % std::size(kTypes)]);
      r.always[1] = FlushValue::Int(static_cast<std::int64_t>(i % kRows));  // as a statement
      std::uint64_t changed = FlushWriter::kEveryValue;
      if (i >= run_first + kRows) {
        // As the contract has it: against the record a statement before in the run.
        const Record& b = records[i - kRows];
        const FlushValue* now[] = {&r.keys[0], &r.keys[1], &r.sums[0], &r.always[0], &r.always[1]};
        const FlushValue* then[] = {&b.keys[0], &b.keys[1], &b.sums[0], &b.always[0], &b.always[1]};
        changed = 0;
        for (std::size_t c = 0; c < std::size(now); ++c)
          if (!SameGiven(*now[c], *then[c])) changed |= std::uint64_t{1} << c;
      }
      ORV_ASSERT_OK(writer->WriteInRun(r.keys, r.sums, r.always, changed));
      if (i == 30) {
        ORV_ASSERT_OK(writer->Finish());
        run_first = i + 1;
      }
      if (i == 25) continue;  // added to record 5
      expected.push_back(
          {r.day, r.always[0].s.data(), std::to_string(1 + i % 4), std::to_string(i % kRows)});
    }
    ORV_ASSERT_OK(writer->Finish());
  }
  ORV_ASSERT_OK(f.db->Commit());
  expected[5][2] = std::to_string((1 + 5 % 4) + (1 + 25 % 4));
  expected[5][1] = kTypes[25 % std::size(kTypes)];
  expected[5][3] = std::to_string(25 % kRows);
  EXPECT_EQ(f.Q("SELECT DDATE, FILETYPE, HITS, EXITPAGE FROM FileStat ORDER BY rowid"), expected);
}

// A statement that may abort halfway makes SQLite copy each page it changes into a statement
// journal first, a file of its own once the copies pass 64 KiB: for a save of a million lines,
// gigabytes written for nothing, since an error fails the whole save anyway.
TEST(FlushWriterTest, BatchedAppendsKeepNoStatementJournal) {
  xbase::DatabaseOptions options;
  options.vfs_name = orv::testing::FaultVfs::Register();
  options.new_file_page_size = 65536;  // one changed page passes the journal's memory part
  RunFixture f(HashMode::kFolded, options);
  ASSERT_TRUE(f.db->EnsureAllTables().ok());
  FlushSpec spec;
  spec.table = "FileStat";
  spec.tag = "FILESTAT";
  spec.sums = {"HITS"};
  spec.sum_kinds = {SumKind::kInteger};
  spec.batch_appends = true;
  const int before = orv::testing::FaultVfs::Opened(SQLITE_OPEN_SUBJOURNAL);  // the tables' making
  ORV_ASSERT_OK(f.db->Begin());
  {
    auto writer = FlushWriter::Prepare(*f.db, spec);
    ORV_ASSERT_OK(writer.status());
    std::vector<std::string> days;  // the texts of queued records live until Finish
    days.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
      days.push_back(std::to_string(45000 + i));
      const FlushValue keys[] = {FlushValue::Text(days.back()), FlushValue::Text("         1")};
      const FlushValue sums[] = {FlushValue::Int(i)};
      bool appended = false;
      ORV_ASSERT_OK(writer->Write(keys, sums, {}, {}, &appended));
    }
    ORV_ASSERT_OK(writer->Finish());
  }
  ORV_ASSERT_OK(f.db->Commit());
  EXPECT_EQ(f.Q("SELECT count(*), sum(HITS) FROM FileStat"), (Rows{{"1000", "499500"}}));
  EXPECT_EQ(orv::testing::FaultVfs::Opened(SQLITE_OPEN_SUBJOURNAL), before);
}

}  // namespace
}  // namespace orv::agg::testing

namespace orv::agg::testing {
namespace {

// Records of one new day written in key order are appended without a seek each; a key that the
// table's tag would take for one already written (another case, cut at the field width, trailing
// blanks) or that comes out of order still finds its record.
TEST(FlushWriterTest, KeysOfANewFirstPartFindTheirRecordsAsTheTagComparesThem) {
  RunFixture f;
  ASSERT_TRUE(f.db->EnsureAllTables().ok());
  FlushSpec spec;
  spec.table = "IP";
  spec.tag = "IPDDATE";  // DDATE + UPPER(IP)
  spec.sums = {"HITS"};
  spec.sum_kinds = {SumKind::kInteger};
  spec.batch_appends = true;
  const std::string x50(50, 'x');
  std::string x51a(51, 'x'), x51b(51, 'x');
  x51a.back() = '1';
  x51b.back() = '2';
  struct Step {
    std::string day, client;
  };
  const std::vector<Step> steps = {
      {"45001", "A.example"}, {"45001", "a.example"},   // the same client in another case
      {"45001", "b.example"}, {"45001", "b.example "},  // a trailing blank
      {"45001", x51a},        {"45001", x51b},          // the same first 50 characters
      {"45001", "c.example"}, {"45001", "d.example"},   // c out of order
      {"45002", "a.example"}, {"45002", "A.EXAMPLE"},
  };
  // "c.example" sorts before the cut client ("x..."): the seek finds nothing, so it is new.
  const std::vector<bool> expect_appended = {true,  false, true, false, true,
                                             false, true,  true, true,  false};
  ORV_ASSERT_OK(f.db->Begin());
  {
    auto writer = FlushWriter::Prepare(*f.db, spec);
    ORV_ASSERT_OK(writer.status());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].day + " " + steps[i].client);
      const FlushValue keys[] = {FlushValue::Text(steps[i].day), FlushValue::Text(steps[i].client)};
      const FlushValue sums[] = {FlushValue::Int(1)};
      bool appended = false;
      ORV_ASSERT_OK(writer->Write(keys, sums, {}, {}, &appended));
      EXPECT_EQ(appended, expect_appended[i]);
    }
    ORV_ASSERT_OK(writer->Finish());
  }
  ORV_ASSERT_OK(f.db->Commit());
  EXPECT_EQ(f.Q("SELECT DDATE, IP, HITS FROM IP ORDER BY rowid"),
            (Rows{{"45001", "A.example", "2"},
                  {"45001", "b.example", "2"},
                  {"45001", x50, "2"},
                  {"45001", "c.example", "1"},
                  {"45001", "d.example", "1"},
                  {"45002", "a.example", "2"}}));
}

}  // namespace
}  // namespace orv::agg::testing
