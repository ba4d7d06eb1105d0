// The stored keys read before the lines (StoredKeys) answer every seek of a new key as the seek on
// the table's tag does, also after records were appended; with them the lines of a merge run no
// statement on the run's connection, and the records a run appends keep the order in which their
// keys were first seen.

#include "mergemonitor/aggregators/stored_keys.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/statement_trace.h"
#include "mergemonitor/aggregators/tag_seek.h"

namespace orv::agg::testing {
namespace {

using Key = std::vector<std::string>;

struct TableCase {
  const char* table;
  const char* tag;
  const char* value_field;
  std::vector<std::string> stored;  // VALUES rows of the INSERT (key fields, value, _DELETED)
  const char* columns;              // the INSERT's columns
  std::vector<Key> asked;
  std::vector<std::pair<Key, std::string>> appended;  // records appended during the lines
};

const std::string kLong60 = std::string("http://long.example/") + std::string(40, 'p');
// 59 bytes, then a two-byte letter: cut at 60 leaves it out whole.
const std::string kUtf8 = "http://utf.example/" + std::string(40, 'u') + "\xC3\xA9" + "tail";

std::vector<TableCase> Cases() {
  return {
      {"Referer",
       "REFNDX",
       "REFINDEX",
       {"('45000', 'http://a.example', '', 'R1', 1)",  // deleted
        "('45000', 'http://a.example', '', 'R2', 0)",
        "('45000', 'HTTP://A.EXAMPLE', '', 'R3', 0)",   // the same key without case: R2 first
        "('45000', 'http://b.example ', '', 'R4', 0)",  // a blank the table layer never stores
        "('45001', 'http://a.example', '', 'R5', 0)",   // the newest day
        "('44990', 'http://c.example', 'x', 'R6', 0)",  // an older day
        "('45001', NULL, '', 'R7', 0)",
        "('45001', X'687474703a2f2f642e6578616d706c65', '', 'R8', 0)",  // bytes, not text
        "('4500', 'http://a.example', '', 'R9', 0)",   // a day that sorts after the others
        "('45000', '" + kLong60 + "', '', 'R10', 0)",  // a referrer of the field's full width
        "('45000', '" + kUtf8.substr(0, 59) + "', '', 'R11', 0)",
        "('45000', 'http://e.example', '', '  7 ', 0)"},
       "DDATE, REFERER, MYINDEX, REFINDEX, _DELETED",
       {{"45000", "http://a.example", ""},
        {"45000", "Http://A.Example", ""},
        {"45000", "http://b.example", ""},
        {"45000", "http://b.example ", ""},
        {"45001", "http://a.example", ""},
        {"44990", "http://c.example", "X"},
        {"44990", "http://c.example", ""},
        {"45002", "http://a.example", ""},
        {"4500", "http://a.example", ""},
        {"450000", "http://a.example", ""},  // cut to the field's five characters
        {"45001", "", ""},
        {"45001", "http://d.example", ""},
        {"45000", kLong60 + "-and-more", ""},
        {"45000", kUtf8, ""},
        {"45000", "http://e.example", ""}},
       // Appended during the lines: on a day read before and on one not read yet (its stored
       // record of the same key comes first), a key alike but for case, a new day.
       {{{"45001", "http://new.example", ""}, "N1"},
        {{"44990", "http://c.example", "x"}, "N2"},
        {{"45001", "HTTP://NEW.EXAMPLE", ""}, "N3"},
        {{"45003", "http://a.example", ""}, "N4"}}},
      {"srcphrases",
       "KEYWORD",
       "KEYSINDEX",
       {"('cheap flights', '2', 0)", "('Cheap Flights', '3', 0)", "('gone', '4', 1)",
        "('', '1', 0)", "('" + std::string(80, 'w') + "', '5', 0)"},
       "KEYWORD, KEYSINDEX, _DELETED",
       {{"cheap flights"},
        {"CHEAP FLIGHTS"},
        {"gone"},
        {""},
        {"  "},
        {std::string(80, 'w') + "x"},
        {"new phrase"}},
       {{{"new phrase"}, "6"}, {{"NEW PHRASE"}, "7"}, {{"cheap flights"}, "8"}}},
      {"filnamesc",
       "MYCONINDEX",
       "SUBINDEX",
       {"('C1', 'red', '', '', '', '', '1         ', 0)",
        "('c1', 'RED', '', '', '', '', '2', 0)",  // the conversion index compares with case
        "('C1', 'Blue', 'L', '', '', '', '3', 0)"},
       "MYCONINDEX, PARAM1, PARAM2, PARAM3, PARAM4, PARAM5, SUBINDEX, _DELETED",
       {{"C1", "RED", "", "", "", ""},
        {"c1", "red", "", "", "", ""},
        {"C2", "red", "", "", "", ""},
        {"C1", "blue", "l", "", "", ""},
        {"C1", "blue", "", "", "", ""}},
       {{{"C2", "red", "", "", "", ""}, "4"}}},
  };
}

Result<bool> Seek(xbase::Database& db, const TableCase& c, const Key& key, std::string* value) {
  auto seeker = TagSeeker::Prepare(db, c.table, c.tag, {c.value_field});
  if (!seeker.ok()) return seeker.status();
  const std::vector<std::string_view> parts(key.begin(), key.end());
  QueryRow row;
  auto found = seeker->Seek(parts, &row);
  if (found.ok() && *found) *value = row.texts[1];
  return found;
}

std::string Describe(const Key& key) {
  std::string out;
  for (const std::string& k : key) out += "[" + k + "]";
  return out;
}

void ExpectSameAnswers(xbase::Database& db, const TableCase& c, StoredKeys& stored,
                       const std::vector<Key>& asked) {
  for (const Key& key : asked) {
    SCOPED_TRACE(Describe(key));
    std::string sought;
    auto by_seek = Seek(db, c, key, &sought);
    ORV_ASSERT_OK(by_seek.status());
    const std::vector<std::string_view> parts(key.begin(), key.end());
    StoredKeys::Value value;
    auto by_memory = stored.Find(&db, parts, &value);
    ORV_ASSERT_OK(by_memory.status());
    EXPECT_EQ(*by_memory, *by_seek);
    StoredKeys::Value as_kept;  // the aggregators keep ten characters of the value
    as_kept.Set(sought);
    if (*by_seek) {
      EXPECT_EQ(value.view(), as_kept.view());
    }
  }
}

// Each table read whole and, with the whole-read limit below its records, sought key by key.
class StoredKeysForm : public ::testing::TestWithParam<bool> {};

TEST_P(StoredKeysForm, AnswerEverySeekAsTheSeekOnTheTagDoes) {
  const bool sought = GetParam();
  for (const TableCase& c : Cases()) {
    SCOPED_TRACE(c.table);
    RunFixture f;
    ORV_ASSERT_OK(f.db->EnsureTable(c.table));
    std::string values;
    for (const std::string& row : c.stored) values += (values.empty() ? "" : ", ") + row;
    Exec(*f.db,
         "INSERT INTO \"" + std::string(c.table) + "\" (" + c.columns + ") VALUES " + values);
    ORV_ASSERT_OK(f.db->Begin());
    const auto loaded = [&](StoredKeys& stored) {
      if (sought) stored.set_whole_read_limit(1);
      ORV_ASSERT_OK(stored.Load(*f.db));
      EXPECT_EQ(stored.sought(), sought && !stored.day_keyed());
    };
    {
      StoredKeys stored(c.table, c.tag, c.value_field);
      loaded(stored);
      ExpectSameAnswers(*f.db, c, stored, c.asked);
      // Asked again: the kept answers are the seek's too.
      ExpectSameAnswers(*f.db, c, stored, c.asked);
    }
    // Records appended during the lines: the seek finds them once the table holds them, after
    // every stored record.
    StoredKeys stored(c.table, c.tag, c.value_field);
    loaded(stored);
    const AggregatorDef* def = nullptr;
    for (const AggregatorDef& d : Aggregators())
      if (d.table == c.table) def = &d;
    ASSERT_NE(def, nullptr);
    FlushSpec spec;
    spec.table = c.table;
    spec.tag = c.tag;
    spec.on_append = {c.value_field};
    auto writer = FlushWriter::Prepare(*f.db, spec);
    ORV_ASSERT_OK(writer.status());
    std::vector<Key> asked = c.asked;
    for (const auto& [key, value] : c.appended) {
      const std::vector<std::string_view> parts(key.begin(), key.end());
      stored.Add(parts, value);
      std::vector<FlushValue> keys;
      for (std::string_view p : parts) keys.push_back(FlushValue::Text(p));
      const FlushValue on_append[] = {FlushValue::Text(value)};
      ORV_ASSERT_OK(writer->Append(keys, {}, on_append, {}));
      asked.push_back(key);
    }
    ExpectSameAnswers(*f.db, c, stored, asked);
    ORV_ASSERT_OK(f.db->Rollback());
  }
}

INSTANTIATE_TEST_SUITE_P(ReadWholeOrSought, StoredKeysForm, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "sought" : "read_whole";
                         });

TEST(StoredKeys, ADayOfADayKeyedTableIsReadOnlyWhenItHoldsRecords) {
  RunFixture f;
  ORV_ASSERT_OK(f.db->EnsureTable("Browser"));
  Exec(*f.db,
       "INSERT INTO Browser (DDATE, BROWSER, MYINDEX, BROWSERNDX) VALUES "
       "('45000', 'Firefox', '', '1'), ('45001', 'Firefox', '', '2'), ('45001', 'Opera', '', '3')");
  ORV_ASSERT_OK(f.db->Begin());
  StoredKeys stored("Browser", "BROWSERND", "BROWSERNDX");
  ORV_ASSERT_OK(stored.Load(*f.db));
  StoredKeys::Value value;
  StatementTrace trace(*f.db);
  // The newest day was read with the days; a day without records needs nothing.
  const std::string_view newest[] = {"45001", "OPERA", ""};
  const std::string_view absent[] = {"45002", "Opera", ""};
  auto found = stored.Find(nullptr, newest, &value);
  ORV_ASSERT_OK(found.status());
  EXPECT_TRUE(*found);
  EXPECT_EQ(value.view(), "3");
  found = stored.Find(nullptr, absent, &value);
  ORV_ASSERT_OK(found.status());
  EXPECT_FALSE(*found);
  EXPECT_EQ(trace.All(), std::vector<std::string>());
  // Another stored day: not from another thread before it was read; read once by Prefetch.
  const std::string_view older[] = {"45000", "firefox", ""};
  EXPECT_FALSE(stored.Find(nullptr, older, &value).ok());
  ORV_ASSERT_OK(stored.Prefetch(*f.db, "45000"));
  ORV_ASSERT_OK(stored.Prefetch(*f.db, "45000"));
  EXPECT_EQ(trace.All().size(), 1u);
  found = stored.Find(nullptr, older, &value);
  ORV_ASSERT_OK(found.status());
  EXPECT_TRUE(*found);
  EXPECT_EQ(value.view(), "1");
  ORV_ASSERT_OK(f.db->Rollback());
}

LineSpec Line(int day, int hour, std::string ip, std::string url, std::string agent) {
  LineSpec s;
  s.day = day;
  s.hour = hour;
  s.ip = std::move(ip);
  s.url = std::move(url);
  s.agent = std::move(agent);
  return s;
}

// Lines of new files, referrers, browsers, platforms and users; users and referrers set on the
// line as the parser gives them.
Status AddLines(RunFixture& f, AggregatorSet& set, int day, const std::vector<std::string>& users) {
  const char* agents[] = {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Firefox/120.0",
                          "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15) Safari/605.1",
                          "Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)"};
  for (std::size_t i = 0; i < users.size(); ++i) {
    const LineSpec s = Line(day, static_cast<int>(i), "10.0.0." + std::to_string(i % 5),
                            "/p" + std::to_string(i % 4) + ".htm", agents[i % 3]);
    FillLine(s, f.line);
    f.line.AuthUser.assign(users[i]);
    f.line.Referer = "http://ref" + std::to_string(i % 3) + ".example/page";
    ORV_RETURN_IF_ERROR(set.AddLine(f.line, nullptr));
  }
  return Status::Ok();
}

TEST(StoredKeys, TheLinesRunNoStatementAndTheNewRecordsKeepTheOrderOfFirstSight) {
  RunFixture f;
  {
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    ORV_ASSERT_OK(AddLines(f, *set, 4, {"carol", "alice"}));
    ORV_ASSERT_OK(set->Save(nullptr));
  }
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  ORV_ASSERT_OK(set->BeginLines());
  {
    StatementTrace trace(*f.db);
    // The stored day again (the newest), then a new one: new users, files, referrers, agents.
    ORV_ASSERT_OK(AddLines(f, *set, 4, {"zed", "alice", "bob", "Zed", "carol", "amy"}));
    ORV_ASSERT_OK(AddLines(f, *set, 5, {"bob", "zed", "carol", "bob", "dan", "eve", "fay"}));
    EXPECT_EQ(trace.All(), std::vector<std::string>());
  }
  ORV_ASSERT_OK(set->Save(nullptr));
  // The users' records in the order of first sight, each day's index once.
  EXPECT_EQ(f.Q("SELECT DDATE, USERNAME, AUTHINDEX FROM AuthUser ORDER BY rowid"),
            (Rows{{"45355", "carol", "1"},
                  {"45355", "alice", "2"},
                  {"45355", "zed", "3"},
                  {"45355", "bob", "4"},
                  {"45355", "amy", "5"},
                  {"45356", "bob", "6"},
                  {"45356", "zed", "7"},
                  {"45356", "carol", "8"},
                  {"45356", "dan", "9"},
                  {"45356", "eve", "10"},
                  {"45356", "fay", "11"}}));
  EXPECT_EQ(f.Q("SELECT sum(HITS) FROM AuthUser"), (Rows{{"15"}}));
}

}  // namespace
}  // namespace orv::agg::testing
