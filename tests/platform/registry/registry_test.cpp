/*
 * Runs one set of tests against both the in-memory and the SQLite registry, then checks what only
 * the SQLite store can show: its file and schema, its log, locking, damage and two processes at
 * once. The shared tests see a store only through the Registry interface, made anew for each test
 * by the parameter's factory. Several SQLite tests also look at the file through QueryOne's own
 * connection, so they check what was stored and not what the store object remembers. Stores are
 * closed before the scratch folder under them is removed.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/memory_registry.h"
#include "platform/registry/sqlite_registry.h"
#include "support/temp_folder.h"

namespace orv::reg {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kControlKey = "SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control";

// ---- behaviour shared by both stores ----

struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<Registry>(const fs::path& scratch)> make;
};

void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class RegistryContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    reg_ = GetParam().make(scratch_);
    ASSERT_NE(reg_, nullptr);
  }
  const test::TempFolder tmp_{"orv_registry"};
  const fs::path scratch_ = tmp_.path();
  std::unique_ptr<Registry> reg_;  // closed before the folder goes
};

TEST_P(RegistryContract, MissGivesTheDefault) {
  EXPECT_EQ(reg_->Read(kControlKey, "Nothing"), std::nullopt);
  EXPECT_EQ(reg_->GetString(kControlKey, "Nothing", "300"), "300");
  EXPECT_EQ(reg_->GetTrimmed("SOFTWARE\\Nowhere", "Nothing", " d "), " d ");
}

TEST_P(RegistryContract, KeysAndNamesWithoutCaseValuesAsGiven) {
  ASSERT_TRUE(reg_->Write(kControlKey, "MergeClientStopped", "False").ok());
  // The spellings vary the case, a trailing, leading or doubled backslash, a forward slash and the
  // hive name in front; all of them must reach the one value written above.
  const struct {
    std::string key;
    std::string name;
  } spellings[] = {
      {std::string(kControlKey), "MergeClientStopped"},
      {"software\\orvanta\\version 3.0.0.0\\control", "mergeclientstopped"},
      {"SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control\\", "MERGECLIENTSTOPPED"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control", "MergeClientStopped"},
      {"\\SOFTWARE\\\\Orvanta\\Version 3.0.0.0/Control", "MergeClientStopped"},
  };
  for (const auto& s : spellings) {
    SCOPED_TRACE(s.key + " / " + s.name);
    EXPECT_EQ(reg_->Read(s.key, s.name), "False");
  }
  // A write under another spelling replaces the one value; the value's case is kept.
  ASSERT_TRUE(
      reg_->Write("software\\orvanta\\version 3.0.0.0\\control\\", "MERGECLIENTSTOPPED", "true")
          .ok());
  EXPECT_EQ(reg_->Read(kControlKey, "MergeClientStopped"), "true");
  EXPECT_EQ(reg_->Read(kControlKey, "MergeClientStopped2"), std::nullopt);
  EXPECT_EQ(reg_->Read("SOFTWARE\\Orvanta\\Version 3.0.0.0", "MergeClientStopped"), std::nullopt);
}

TEST_P(RegistryContract, ValuesKeptByteForByte) {
  const std::string values[] = {"",
                                "  padded  ",
                                "Monday, March 4, 2024,  at  09:05:03 PM",
                                "C:\\Orvanta\\",
                                std::string("\xC3\xA9t\xC3\xA9"),
                                std::string(5000, 'x')};
  int i = 0;
  for (const std::string& v : values) {
    const std::string name = "V" + std::to_string(i++);
    ASSERT_TRUE(reg_->Write(kControlKey, name, v).ok());
    EXPECT_EQ(reg_->Read(kControlKey, name), v);
  }
  // The names follow the order of the list: V1 is "  padded  " and V0 the empty string, so new
  // values belong at its end.
  EXPECT_EQ(reg_->GetTrimmed(kControlKey, "V1", "d"), "padded");
  EXPECT_EQ(reg_->GetTrimmed(kControlKey, "V0", "d"), "");  // present but empty is not a miss
}

TEST_P(RegistryContract, WriteManyWritesAll) {
  ASSERT_TRUE(reg_->WriteMany("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Status",
                              {{"Status", "Idle"}, {"Ended", "x"}, {"LinesScannedSoFar", ""}})
                  .ok());
  EXPECT_EQ(reg_->Read("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Status", "status"), "Idle");
  EXPECT_EQ(reg_->Read("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Status", "ended"), "x");
  EXPECT_EQ(reg_->Read("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Status", "LinesScannedSoFar"), "");
}

// Every TEST_P above runs once for each store. The last function makes the store's name the test's
// suffix, as in MissGivesTheDefault/memory, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, RegistryContract,
    ::testing::Values(StoreKind{"memory",
                                [](const fs::path&) -> std::unique_ptr<Registry> {
                                  return std::make_unique<MemoryRegistry>();
                                }},
                      StoreKind{"sqlite",
                                [](const fs::path& scratch) -> std::unique_ptr<Registry> {
                                  auto r = SqliteRegistry::OpenAtRoot(scratch);
                                  return r.ok() ? std::unique_ptr<Registry>(std::move(*r))
                                                : nullptr;
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(RegistryKeys, Normalised) {
  // The hive name is dropped only as a whole first component, whatever its case:
  // "HKEY_LOCAL_MACHINE" alone leaves nothing, while "HKLMX\A" is an ordinary key. The rest keeps
  // its case.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"SOFTWARE\\A\\", "SOFTWARE\\A"},
               {"  SOFTWARE/A//B  ", "SOFTWARE\\A\\B"},
               {"hklm\\SOFTWARE\\A", "SOFTWARE\\A"},
               {"HKEY_LOCAL_MACHINE", ""},
               {"HKLMX\\A", "HKLMX\\A"},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizeKey(c.in), c.out);
  }
}

// ---- the SQLite store ----

class SqliteRegistryTest : public ::testing::Test {
 protected:
  const test::TempFolder tmp_{"orv_registry"};
  const fs::path scratch_ = tmp_.path();
};

// Any failure, or a query without rows, gives an empty string, which then fails the caller's
// comparison. The first column must not be NULL, as it is read as a C string.
std::string QueryOne(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The text belongs to the statement, so it is copied before this; the statement in turn has to
    // go before the connection, or sqlite3_close would refuse. Finalizing a null statement does
    // nothing.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

TEST_F(SqliteRegistryTest, FileHasTheSchemaModeAndJournal) {
  auto reg = SqliteRegistry::OpenAtRoot(scratch_ / "root");
  ASSERT_TRUE(reg.ok()) << reg.status().ToString();
  const fs::path file = scratch_ / "root" / "registry.db";
  EXPECT_EQ((*reg)->file(), file);
  ASSERT_TRUE((*reg)->Write(kControlKey, "Counter", "1").ok());
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // SQLite keeps the text of the CREATE statement, so the match is exact down to the blanks.
  // NOCASE on both columns of the primary key is what makes two spellings of a name one row.
  EXPECT_EQ(QueryOne(file, "SELECT sql FROM sqlite_master WHERE name = 'registry'"),
            "CREATE TABLE registry(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE "
            "NOCASE, value TEXT NOT NULL, PRIMARY KEY(key, name))");
  EXPECT_EQ(QueryOne(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryOne(file, "SELECT key || '|' || name || '|' || value FROM registry"),
            "SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control|Counter|1");
}

// The copy of a long log into the file. With a copy_log hook, the commit that makes the log 1,000
// pages long hands the copy to the hook (with the file) and copies nothing itself: while the
// hook's owner has not reported the copy done, the log grows on and the hook is not asked again;
// once it has, the next commit copies the rest and the log is written again from its start, as
// after SQLite's own copy inside the commit (no hook). Every value is read back in each case.
TEST_F(SqliteRegistryTest, ALongLogIsCopiedByTheHooksOwnerAndFinishedByTheNextCommit) {
  enum class Copy { kSqlitesOwn, kNeverDone, kDoneAtOnce };
  struct Case {
    const char* name;
    Copy copy;
  };
  for (const Case& c :
       {Case{"sqlites_own", Copy::kSqlitesOwn}, Case{"never_done", Copy::kNeverDone},
        Case{"done_at_once", Copy::kDoneAtOnce}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = scratch_ / c.name / "registry.db";
    std::vector<fs::path> asked;
    SqliteRegistryOptions options;
    if (c.copy != Copy::kSqlitesOwn)
      options.copy_log = [&asked, &c](const fs::path& f, std::function<void()> copied) {
        asked.push_back(f);
        // Reported from within the hook itself, so the store has to accept the call before the
        // hook has returned.
        if (c.copy == Copy::kDoneAtOnce) copied();
      };
    auto reg = SqliteRegistry::Open(file, options);
    ASSERT_TRUE(reg.ok()) << reg.status().ToString();
    const std::string value(3000, 'v');
    constexpr int kValues = 1500;  // some three pages of log each
    for (int i = 0; i < kValues; ++i)
      ASSERT_TRUE(
          (*reg)->Write(kControlKey, "Value" + std::to_string(i), value + std::to_string(i)).ok());
    // Each frame of the log is a page of 4,096 bytes with a header of 24, and the division drops
    // the log's own 32-byte header. The file is not cut when the log starts over, so its size
    // tells the longest it has been: just over 1,000 pages if copying worked, some 4,500 if it
    // never did.
    const std::uintmax_t log_pages = fs::file_size(file.string() + "-wal") / (4096 + 24);
    switch (c.copy) {
      case Copy::kSqlitesOwn:
        EXPECT_LT(log_pages, 1100u);
        break;
      case Copy::kNeverDone:
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front(), file);
        EXPECT_GT(log_pages, 2000u);
        break;
      case Copy::kDoneAtOnce:
        EXPECT_GE(asked.size(), 2u);
        EXPECT_LT(log_pages, 1100u);
        break;
    }
    EXPECT_EQ((*reg)->Read(kControlKey, "Value1499"), value + "1499");
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM registry"), std::to_string(kValues));
  }
}

TEST_F(SqliteRegistryTest, UnusableFileReadsDefaultsWritesFailThenRecovers) {
  // The registry's folder is a plain file: nothing can be opened.
  const fs::path root = scratch_ / "root";
  std::ofstream(root) << "not a folder";
  // Built directly and not through Open, the object exists even though the file cannot be opened,
  // and it tries again on a later call.
  SqliteRegistry reg(root / "registry.db");
  EXPECT_EQ(reg.GetString(kControlKey, "Counter", "7"), "7");
  const Status s = reg.Write(kControlKey, "Counter", "1");
  EXPECT_EQ(s.code(), Code::kIo);
  EXPECT_NE(s.message().find("registry.db"), std::string::npos);
  // Once the folder can be made, the same object works.
  fs::remove(root);
  ASSERT_TRUE(reg.Write(kControlKey, "Counter", "2").ok());
  EXPECT_EQ(reg.GetString(kControlKey, "Counter", "7"), "2");
}

TEST_F(SqliteRegistryTest, NotADatabaseIsReported) {
  // A full page without SQLite's header: the file can be read but is no database, hence kCorrupt
  // and not kIo.
  std::ofstream(scratch_ / "registry.db") << std::string(4096, 'z');
  auto reg = SqliteRegistry::OpenAtRoot(scratch_);
  ASSERT_FALSE(reg.ok());
  EXPECT_EQ(reg.status().code(), Code::kCorrupt);
}

TEST_F(SqliteRegistryTest, HeldWriteLockGivesBusyButReadsGoOn) {
  // A short wait, since both writes below have to sit it out before they give up.
  auto reg = SqliteRegistry::OpenAtRoot(scratch_, {.busy_timeout_ms = 100});
  ASSERT_TRUE(reg.ok());
  ASSERT_TRUE((*reg)->Write(kControlKey, "Counter", "1").ok());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((scratch_ / "registry.db").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, and the update stays uncommitted. In WAL mode
  // readers keep seeing the last commit, so the value read below is still "1" and not "9".
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE registry SET value = '9'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ((*reg)->Write(kControlKey, "Counter", "2").code(), Code::kBusy);
  EXPECT_EQ((*reg)->WriteMany(kControlKey, {{"Counter", "3"}}).code(), Code::kBusy);
  EXPECT_EQ((*reg)->GetString(kControlKey, "Counter", ""), "1");  // the last committed value
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE((*reg)->Write(kControlKey, "Counter", "2").ok());
}

// Names built by appending (g++ 12 warns falsely on "P" + std::string at -O3).
std::string Tagged(std::string_view prefix, int a, int b = -1) {
  std::string s(prefix);
  s += std::to_string(a);
  // A negative b means there is none: ("v", 7) gives "v7" and ("P", 1, 7) gives "P1_7". The
  // underscore keeps (1, 11) apart from (11, 1).
  if (b >= 0) {
    s += '_';
    s += std::to_string(b);
  }
  return s;
}

// Two processes write many values at once, each through its own store object; none is lost.
TEST_F(SqliteRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 1500;
  const fs::path root = scratch_;
  // Runs in the child, where a googletest failure would not reach the parent, so each failing step
  // has its own exit status.
  auto writer = [&](int who) -> int {
    // Opened after the fork, because an SQLite connection must not be carried into a child
    // process.
    auto reg = SqliteRegistry::OpenAtRoot(root);
    if (!reg.ok()) return 2;
    for (int i = 0; i < kWrites; ++i) {
      const std::string n = std::to_string(i);
      // Own values, a value both write (last one wins), and a batch now and then.
      if (!(*reg)->Write(kControlKey, Tagged("P", who, i), Tagged("v", i)).ok()) return 3;
      if (!(*reg)->Write(kControlKey, "Shared", n).ok()) return 4;
      if (i % 50 == 0 && !(*reg)
                              ->WriteMany(Tagged("SOFTWARE\\Batch", who),
                                          {{Tagged("A", i), n}, {Tagged("B", i), n}})
                              .ok())
        return 5;
    }
    return 0;
  };
  pid_t pids[2];
  for (int who = 0; who < 2; ++who) {
    pids[who] = fork();
    ASSERT_GE(pids[who], 0);
    // _exit ends the child on the spot; otherwise it would go on with the loop, fork again and
    // later remove the scratch folder the others still use.
    if (pids[who] == 0) _exit(writer(who));
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto reg = SqliteRegistry::OpenAtRoot(root);
  ASSERT_TRUE(reg.ok());
  int missing = 0;
  for (int who = 0; who < 2; ++who) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string n = std::to_string(i);
      // A missing value reads as nullopt, which differs from any string, so it is counted like a
      // wrong one.
      if ((*reg)->Read(kControlKey, Tagged("P", who, i)) != Tagged("v", i)) ++missing;
      if (i % 50 == 0 && ((*reg)->Read(Tagged("SOFTWARE\\Batch", who), Tagged("A", i)) != n ||
                          (*reg)->Read(Tagged("SOFTWARE\\Batch", who), Tagged("B", i)) != n))
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  // Each process writes its numbers in rising order, so whichever commits last leaves 1499.
  EXPECT_EQ((*reg)->Read(kControlKey, "Shared"), std::to_string(kWrites - 1));
  // 1,500 own values and 30 batches of two from each process, and the one shared value: 3000 + 1 +
  // 120 = 3121 rows.
  EXPECT_EQ(QueryOne(scratch_ / "registry.db", "SELECT count(*) FROM registry"),
            std::to_string(2 * kWrites + 1 + 2 * 2 * (kWrites / 50)));
}

}  // namespace
}  // namespace orv::reg
