/*
 * Feeds single lines of text, with no server and no socket, to the functions that read folder
 * listings, match file masks and hide passwords. Unix and DOS lines and the masks run through
 * tables whose rows carry their own expected result, so a new case is one more row; machine
 * listings and password hiding are checked call by call. Expected dates come from UnixSecondsOf,
 * so these checks rely on it as well. The tests share no changing state and can run in any order.
 */
#include "platform/net/ftp_listing.h"

#include <gtest/gtest.h>

#include "platform/net/ftp_client.h"

namespace orv::net {
namespace {

// 2024-06-15 12:00:00 UTC, the "now" the Unix listings without a year are read against.
constexpr std::int64_t kNow = 1718452800;

// When readable is false the loop goes on to the next row after the first check, so the fields
// behind it are only fillers.
struct ListCase {
  const char* name;
  const char* line;
  bool readable;
  const char* entry_name;
  FtpEntryKind kind;
  std::int64_t size;      // -1: no size
  std::int64_t modified;  // -1: no date
};

TEST(FtpListingTest, ReadsUnixAndDosListingLines) {
  const ListCase cases[] = {
      {"unix file this year", "-rw-r--r--   1 web  staff   1234 Jan 15 10:30 ex240115.log", true,
       "ex240115.log", FtpEntryKind::kFile, 1234, UnixSecondsOf(2024, 1, 15, 10, 30, 0)},
      {"unix date ahead of now is last year", "-rw-r--r-- 1 web staff 5 Dec 24 08:00 old.log", true,
       "old.log", FtpEntryKind::kFile, 5, UnixSecondsOf(2023, 12, 24, 8, 0, 0)},
      {"unix with year", "-rw-r--r-- 1 web staff 77 Mar  3  2021 a b.log", true, "a b.log",
       FtpEntryKind::kFile, 77, UnixSecondsOf(2021, 3, 3, 0, 0, 0)},
      {"unix folder", "drwxr-xr-x 2 web staff 4096 Feb  1 09:15 logs", true, "logs",
       FtpEntryKind::kFolder, 4096, UnixSecondsOf(2024, 2, 1, 9, 15, 0)},
      {"unix without group", "-rw-r--r-- 1 web 300 Jun 15 11:00 x.log", true, "x.log",
       FtpEntryKind::kFile, 300, UnixSecondsOf(2024, 6, 15, 11, 0, 0)},
      {"unix link", "lrwxrwxrwx 1 web staff 9 Jun  1 10:00 cur.log -> ex01.log", true, "cur.log",
       FtpEntryKind::kLink, 9, UnixSecondsOf(2024, 6, 1, 10, 0, 0)},
      {"dos file pm", "01-15-24  01:30PM              1234 ex240115.log", true, "ex240115.log",
       FtpEntryKind::kFile, 1234, UnixSecondsOf(2024, 1, 15, 13, 30, 0)},
      {"dos folder 4-digit year", "12-31-1999  12:05AM       <DIR>          W3SVC1", true, "W3SVC1",
       FtpEntryKind::kFolder, -1, UnixSecondsOf(1999, 12, 31, 0, 5, 0)},
      {"total line", "total 12", false, "", FtpEntryKind::kFile, -1, -1},
      {"dot entry", "drwxr-xr-x 2 web staff 4096 Feb  1 09:15 .", false, "", FtpEntryKind::kFile,
       -1, -1},
      {"garbage", "hello world", false, "", FtpEntryKind::kFile, -1, -1},
      {"unix line cut before the name", "-rw-r--r-- 1 web staff 12 Jan 15 10:30", false, "",
       FtpEntryKind::kFile, -1, -1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FtpEntry> e = ParseListLine(c.line, kNow);
    ASSERT_EQ(e.has_value(), c.readable);
    if (!e) continue;
    EXPECT_EQ(e->name, c.entry_name);
    EXPECT_EQ(e->kind, c.kind);
    // A missing size must stay missing and not turn into 0, so presence is compared before the
    // value.
    EXPECT_EQ(e->size_bytes.has_value(), c.size >= 0);
    if (c.size >= 0 && e->size_bytes) {
      EXPECT_EQ(static_cast<std::int64_t>(*e->size_bytes), c.size);
    }
    EXPECT_EQ(e->modified_unix_s.value_or(-1), c.modified);
  }
}

TEST(FtpListingTest, ReadsMachineListingFacts) {
  // The name starts after the first space, so its own space survives. The closing CR and the .123
  // fraction are dropped.
  auto e = ParseMlsdLine("type=file;size=42;modify=20240115103005.123;perm=adfr; my log.txt\r");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "my log.txt");
  EXPECT_EQ(e->kind, FtpEntryKind::kFile);
  EXPECT_EQ(e->size_bytes.value_or(0), 42u);
  EXPECT_EQ(e->modified_unix_s.value_or(0), UnixSecondsOf(2024, 1, 15, 10, 30, 5));
  EXPECT_EQ(e->permissions, "adfr");

  auto dir = ParseMlsdLine("Type=dir;Modify=20240101000000; logs");
  ASSERT_TRUE(dir);
  EXPECT_TRUE(dir->is_folder());
  // These four give no entry: the listed folder itself, its parent, a line without a type and a
  // line without a name.
  EXPECT_FALSE(ParseMlsdLine("type=cdir; ."));
  EXPECT_FALSE(ParseMlsdLine("type=pdir; .."));
  EXPECT_FALSE(ParseMlsdLine("size=1; untyped"));
  EXPECT_FALSE(ParseMlsdLine("type=file;size=1;"));
}

TEST(FtpListingTest, DosMasks) {
  // A mask has to cover the whole name, so "ex*.log" does not take ex240115.log.gz. As in DOS,
  // "*.*" also takes names without a dot, and "?" stands for exactly one character.
  struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"ex240115.log", "ex*.log", true},
      {"EX240115.LOG", "ex*.log", true},
      {"ex240115.log.gz", "ex*.log", false},
      {"access_log", "*", true},
      {"noext", "*.*", true},
      {"a.log", "?.log", true},
      {"ab.log", "?.log", false},
      {"abc", "a*b*c", true},
      {"abxbyc", "a*b*c", true},
      {"abxbyd", "a*b*c", false},
      {"anything", "", true},
      {"x", "x*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mask);
    EXPECT_EQ(MatchesDosMask(c.name, c.mask), c.match);
  }
}

TEST(FtpListingTest, MaskSecretHidesThePasswordEverywhere) {
  // The seven letters of "hunter2" become eight stars, as does any other secret here, so the
  // output does not give away the length.
  EXPECT_EQ(MaskSecret("PASS hunter2", "hunter2"), "PASS ********");
  EXPECT_EQ(MaskSecret("pass hunter2", ""), "pass ********");
  // A PASS command gets the stars even when the given secret is not in it; other lines lose just
  // the secret.
  EXPECT_EQ(MaskSecret("PASS", "x"), "PASS ********");
  EXPECT_EQ(MaskSecret("USER bob", "hunter2"), "USER bob");
  EXPECT_EQ(MaskSecret("530 bad hunter2 and hunter2", "hunter2"), "530 bad ******** and ********");
  // PASS counts only as a whole word.
  EXPECT_EQ(MaskSecret("PASSIVE mode", "zz"), "PASSIVE mode");
}

}  // namespace
}  // namespace orv::net
