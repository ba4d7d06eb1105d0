// Which resume row a log file gets: by what the file is first, then by its name.

#include "mergemonitor/engine/resume_match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mergemonitor/data/tdm4.h"
#include "mergemonitor/engine/resume_rows.h"
#include "platform/xbase/table.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

const std::string kHeadA = "10.0.0.1 - - [01/Mar/2024:00:00:00 +0000] \"GET / HTTP/1.1\" 200 5\n";
const std::int64_t kReadA = static_cast<std::int64_t>(kHeadA.size());
// Has the same length as kHeadA and differs only in digits, so a test that tells the two apart
// relies on content, and kReadA is also the full length of this line.
const std::string kHeadB = "10.0.0.2 - - [02/Mar/2024:00:00:00 +0000] \"GET / HTTP/1.1\" 200 7\n";

// Builds a row that carries an identity. The fingerprint covers exactly the head passed in, while
// bytes_read is set apart from it, so a case can claim that more was read than the fingerprint
// proves.
ResumeRecord Identified(std::string name, std::string file_id, const std::string& head,
                        std::int64_t bytes_read) {
  ResumeRecord r;
  r.name = std::move(name);
  r.bytes_read = bytes_read;
  r.file_id = std::move(file_id);
  r.fingerprint = ContentFingerprint(head);
  r.fingerprint_length = static_cast<std::int64_t>(head.size());
  return r;
}

// Builds a row known by name alone, with no file id or fingerprint set. The name is taken as it
// stands, so the caller must pass it in lower case for it to equal a file's legacy_name.
ResumeRecord Stored(std::string lower_name, std::int64_t bytes_read) {
  ResumeRecord r;
  r.name = std::move(lower_name);
  r.bytes_read = bytes_read;
  return r;
}

LogFileIdentity File(const std::string& name, std::string file_id, std::string head) {
  LogFileIdentity f;
  f.name = name;
  f.legacy_name = name;
  // std::tolower is undefined for negative values other than EOF, so each char goes through
  // unsigned char first.
  for (char& c : f.legacy_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  f.file_id = std::move(file_id);
  f.head = std::move(head);
  // The size is taken from the member because the parameter has already been moved from. It counts
  // only the head, so a file built here never looks longer than the bytes it holds.
  f.size = static_cast<std::int64_t>(f.head.size());
  return f;
}

// The index stays 0 unless a case names another row, and it is compared only when a match is
// found, so cases that expect kNone can leave it out.
struct Case {
  const char* what;
  std::vector<ResumeRecord> rows;
  LogFileIdentity file;
  ResumeMatchKind kind;
  std::size_t index = 0;
};

TEST(ResumeMatch, AFileIsKnownByWhatItIsThenByItsName) {
  const std::string grown = kHeadA + std::string(2000, 'x');
  // Cut to what a fingerprint can cover at most. Rows built from this head have a fingerprint as
  // long as it can get, unlike those built from kHeadA, which cover 65 bytes.
  const std::string full = grown.substr(0, kFingerprintBytes);
  // How far a fingerprint reaches decides about copies. With 65 bytes covered and 65 read, a copy
  // may continue from the row; with 65 covered and 5000 read, the bytes between are unproven and
  // the result is kNone. Rows holding the longest fingerprint are accepted at 5000 or 7000. Where
  // several rows fit, the larger bytes_read wins: 7000 beats 5000 even when the smaller one has
  // the matching inode.
  const std::vector<Case> cases = {
      {"a renamed file keeps its row",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log.1", "1:10", kHeadA),
       ResumeMatchKind::kSameFile},
      {"a file that grew past its fingerprint is still itself",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log", "1:10", full),
       ResumeMatchKind::kSameFile},
      {"an inode used again by other content is another file",
       {Identified("/logs/old.log", "1:10", kHeadA, kReadA)},
       File("/logs/new.log", "1:10", kHeadB),
       ResumeMatchKind::kNone},
      {"the same name and first bytes in another inode (fetched again) is the same file",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log", "1:77", kHeadA + "more\n"),
       ResumeMatchKind::kSameName},
      {"other first bytes under an old name are a new file",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log", "1:11", kHeadB),
       ResumeMatchKind::kNewUnderOldName},
      {"the same inode with other first bytes (copied and truncated) is a new file",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log", "1:10", kHeadB),
       ResumeMatchKind::kNewUnderOldName},
      {"a row stored under the lower-cased name is found",
       {Stored("/logs/access.log", 500)},
       File("/logs/Access.log", "1:10", kHeadA),
       ResumeMatchKind::kStoredName},
      {"names differ by case: A.log is not a.log",
       {Identified("/logs/a.log", "1:11", kHeadB, kReadA)},
       File("/logs/A.log", "1:12", kHeadA),
       ResumeMatchKind::kNone},
      {"a copy of a file read goes on where the original stands",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA)},
       File("/logs/access.log.1", "1:20", kHeadA + "appended later\n"),
       ResumeMatchKind::kCopy},
      {"a fingerprint shorter than what was read cannot stand for a copy",
       {Identified("/logs/access.log", "1:10", kHeadA, 5000)},
       File("/logs/access.log.1", "1:20", kHeadA),
       ResumeMatchKind::kNone},
      {"an empty file's fingerprint stands for nothing",
       {Identified("/logs/empty.log", "1:10", "", 0)},
       File("/logs/other.log", "1:20", kHeadA),
       ResumeMatchKind::kNone},
      {"the file itself wins over a row of its name",
       {Identified("/logs/access.log", "1:99", kHeadA, kReadA),
        Identified("/logs/access.log.1", "1:10", kHeadA, kReadA)},
       File("/logs/access.log", "1:10", kHeadA),
       ResumeMatchKind::kSameFile,
       1},
      {"an inode given again to a copy of the file's content: the copy's own row, read further",
       {Identified("/logs/access.log.1", "1:10", kHeadA, kReadA),
        Identified("/extract/access.log.2", "1:20", kHeadA, 900)},
       File("/extract/access.log.2", "1:10", kHeadA),
       ResumeMatchKind::kSameName,
       1},
      {"an inode given again to a copy under a new name: the copy read furthest",
       {Identified("/logs/access.log.1", "1:10", full, 5000),
        Identified("/extract/access.log.2", "1:20", full, 7000)},
       File("/extract/access.log.3", "1:10", full),
       ResumeMatchKind::kCopy,
       1},
      {"the file's own row read furthest wins over a copy",
       {Identified("/logs/access.log", "1:10", full, 7000),
        Identified("/logs/access.log.bak", "1:20", full, 5000)},
       File("/logs/access.log", "1:10", full),
       ResumeMatchKind::kSameFile},
      {"of several rows the one read furthest wins",
       {Identified("/logs/access.log", "1:10", kHeadA, kReadA),
        Identified("/logs/access.log", "1:10", kHeadA, 900)},
       File("/logs/access.log", "1:10", kHeadA),
       ResumeMatchKind::kSameFile,
       1},
  };
  for (const Case& c : cases) {
    // The rows share one loop, so the trace puts the description of the failing case into the
    // message.
    SCOPED_TRACE(c.what);
    const ResumeMatch match = MatchResumeRecord(c.rows, c.file);
    EXPECT_EQ(match.kind, c.kind);
    if (match.found()) {
      EXPECT_EQ(match.index, c.index);
    }
  }
}

TEST(ResumeMatch, TheIdentityOfAFileOnDisk) {
  const std::string path =
      (std::filesystem::path(::testing::TempDir()) / "orv_identity_Test.log").lexically_normal();
  {
    // Binary mode keeps the newline a single byte on Windows too, which the exact size check below
    // depends on.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = kHeadA + std::string(3000, 'y');
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  const LogFileIdentity id = IdentifyLogFile(path);
  EXPECT_EQ(id.name, path);  // case kept
  // Only the last 21 characters, the length of the file name, are compared, because the temporary
  // folder differs between machines. The capital T in the path must have become a small one.
  EXPECT_EQ(id.legacy_name.substr(id.legacy_name.size() - 21), "orv_identity_test.log");
  EXPECT_NE(id.file_id.find(':'), std::string::npos);
  EXPECT_EQ(id.size, static_cast<std::int64_t>(kHeadA.size() + 3000));
  // The file is 3065 bytes long, but the head stops at kFingerprintBytes. The size above still
  // counts the whole file.
  ASSERT_EQ(id.head.size(), kFingerprintBytes);
  // A stored fingerprint may cover fewer bytes than the head now holds, so it can be taken over a
  // shorter prefix. Asking for one byte more than the head has gives an empty text, not a
  // fingerprint of what is there.
  EXPECT_EQ(id.FingerprintOf(kHeadA.size()), ContentFingerprint(kHeadA));
  EXPECT_EQ(id.FingerprintOf(kFingerprintBytes + 1), "");
  std::remove(path.c_str());

  // The file has been removed by now, and its identity comes back empty instead of raising an
  // error.
  const LogFileIdentity missing = IdentifyLogFile(path);
  EXPECT_EQ(missing.file_id, "");
  EXPECT_EQ(missing.head, "");
}

// The rows kept in memory: what is pending is written in one go, what was dropped stays dropped
// (a claim made before the drop keeps nothing), and rows written are found again.
TEST(ResumeRows, PendingRowsAreWrittenOrDroppedWhole) {
  test::TempFolder dir;
  const std::string log = (dir.path() / "Access.log").string();
  // The stream is a temporary that closes at the end of this statement, so both lines are on disk
  // before Find looks at the file.
  std::ofstream(log, std::ios::binary) << kHeadA << kHeadB;
  TDM4 set;
  ASSERT_TRUE(set.OpenAll(dir.path().string()).ok());
  xbase::Table& table = *set.table("FilesRead");
  ResumeRows rows;

  Result<ResumeRows::Claim> first = rows.Find(table, log);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first->row.has_value());
  rows.DropPending();
  // This claim was made before DropPending, so setting it has no effect. A new Find is needed
  // before anything can be kept again.
  rows.SetPending(*first, 64, std::nullopt);
  EXPECT_FALSE(rows.has_pending()) << "a claim from before the drop keeps nothing";

  Result<ResumeRows::Claim> claim = rows.Find(table, log);
  ASSERT_TRUE(claim.ok());
  rows.SetPending(*claim, static_cast<std::int64_t>(kHeadA.size()), "map");
  ASSERT_TRUE(rows.has_pending());
  ASSERT_TRUE(rows.Write(table).ok());
  EXPECT_FALSE(rows.has_pending());

  // A fresh object has nothing in memory, so whatever it finds must have come from the table.
  ResumeRows again;  // as the next run reads them
  Result<ResumeRows::Claim> found = again.Find(table, log);
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found->row.has_value());
  // A match as the same file, not just by stored name, shows that the file id and fingerprint were
  // written along with the name.
  EXPECT_EQ(found->match.kind, ResumeMatchKind::kSameFile);
  EXPECT_EQ(found->row->bytes_read, static_cast<std::int64_t>(kHeadA.size()));
  EXPECT_EQ(found->row->q_values, "map");
  // One record only: the claim made before the drop left nothing in the table.
  EXPECT_EQ(table.RecordCount().value_or(-1), 1);
  ASSERT_TRUE(table.First().ok());
  EXPECT_EQ(table.GetString("FILENAME"), log);
}

}  // namespace
}  // namespace orv::merge
