// Extraction of real archives made by Debian's zip, tar, gzip and compress, and of hostile ones
// (made with Python's zipfile and tarfile, which write any name and any entry type).
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::archive {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::WriteFile;

// Every path below root (links not followed), relative, with its content for files.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // The map sorts by path, so two trees can be compared whatever order the directory iterator
  // gave.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    // Links are tested first because is_regular_file follows them: a link to a file would
    // otherwise be recorded with its target's content and pass for an extracted file.
    if (it->is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      out[rel] = ReadFile(it->path());
    } else {
      out[rel] = "<dir>";
    }
  }
  return out;
}

// Turns the callbacks into lines such as "begin a.log 1", "end a.log" or "refused up: reason", so
// a test can count them by their first word. The extracted flag alone picks "end" or "refused";
// the reason is added only when it is not empty.
class RecordingObserver : public ExtractObserver {
 public:
  // The name is copied into the line, so no event holds on to the view after the callback returns.
  void OnEntryBegin(std::string_view name, int number) override {
    events.push_back("begin " + std::string(name) + " " + std::to_string(number));
  }
  void OnEntryEnd(std::string_view name, bool extracted, std::string_view reason) override {
    events.push_back((extracted ? "end " : "refused ") + std::string(name) +
                     (reason.empty() ? "" : ": " + std::string(reason)));
  }
  // The range is checked on each call, so a test that passes this observer also tests that both
  // percentages stay within 0 to 100.
  void OnProgress(int file_percent, int archive_percent) override {
    EXPECT_GE(file_percent, 0);
    EXPECT_LE(file_percent, 100);
    EXPECT_GE(archive_percent, 0);
    EXPECT_LE(archive_percent, 100);
    ++progress_calls;
  }
  std::vector<std::string> events;
  int progress_calls = 0;
};

// Gives each test its own tree with three parts: src holds the inputs, work/Extract is the target,
// and outside holds a file that must survive. Seen from work/Extract, the name
// ../../outside/victim.txt leads exactly to that file, so a climbing name that got through would
// overwrite it and be noticed.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The target is made here because ExtractArchive does not create it; a missing folder gives
    // kNotFound.
    out_ = dir_ / "work" / "Extract";
    fs::create_directories(out_);
    WriteFile(dir_ / "outside" / "victim.txt", "keep me\n");
    // The two logs have 5001 and 11 bytes and different base names, so they do not collide when
    // extraction drops their folders.
    WriteFile(dir_ / "src" / "logs" / "ex240115.log", std::string(5000, 'a') + "\n");
    WriteFile(dir_ / "src" / "logs" / "W3SVC1" / "ex240116.log", "second log\n");
  }

  // Runs a shell command inside src, so commands can use relative names. The braces make the
  // redirection cover the whole command, while a redirection within the command still wins for its
  // own output. The status of a pipeline is that of its last part. A failed ASSERT leaves only
  // this helper; the calling test runs on.
  void Sh(const std::string& cmd) {
    std::string full = "cd '" + (dir_ / "src").string() + "' && { " + cmd + "; } >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
  }

  // A Python script that writes a hostile archive at src/<name>.
  void Py(const std::string& body) {
    // The script lies beside src, but Sh changes into src first, so the relative archive names in
    // the script land there. Each call overwrites the previous script.
    fs::path script = dir_ / "make.py";
    WriteFile(script, "import io, tarfile, zipfile\n" + body);
    Sh("/usr/bin/python3 '" + script.string() + "'");
  }

  // The folders beside the target must look exactly as they did.
  void ExpectNothingOutside() {
    // The content check notices an overwritten file, the count of one a file or folder added next
    // to it.
    EXPECT_EQ(ReadFile(dir_ / "outside" / "victim.txt"), "keep me\n");
    EXPECT_EQ(Tree(dir_ / "outside").size(), 1u);
    for (const auto& [name, _] : Tree(dir_ / "work")) {
      // rfind with position 0 is a starts-with test. The slash matters: a sibling such as
      // "Extract2" is neither "Extract" nor below it, and fails.
      EXPECT_TRUE(name == "Extract" || name.rfind("Extract/", 0) == 0) << name;
      EXPECT_EQ(name.find(".orv-extract"), std::string::npos) << name;
    }
    for (const auto& entry : fs::directory_iterator(out_)) {
      // is_regular_file is true for a link to a file as well, so the link test is needed beside
      // it. Folders fail too: extraction is flat, and nothing but files may lie directly in the
      // target.
      EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
    }
  }

  // Reduces the reported paths to base names. Being a set, it does not show whether two entries
  // were written under the same name.
  std::set<std::string> Names(const ExtractReport& report) {
    std::set<std::string> names;
    for (const auto& f : report.files) names.insert(fs::path(f.path).filename().string());
    return names;
  }

  const test::TempFolder tmp_{"orv-archive"};
  // Initialised from tmp_, so tmp_ has to stay declared before it.
  const fs::path dir_ = tmp_.path();
  fs::path out_;
};

// Stored folders are dropped: logs/W3SVC1/ex240116.log comes out as ex240116.log directly in the
// target. The kind names the outer layer only, so a tar.gz is detected as kGzip although the tar
// inside is unpacked too. For the single log packed by compress, whose format stores no name, the
// output name comes from the archive's own: ex240115.log.Z gives ex240115.log.
TEST_F(ArchiveTest, ExtractsEveryKindByBaseName) {
  const std::string first = std::string(5000, 'a') + "\n";
  struct Case {
    const char* name;
    const char* command;
    const char* file;
    ArchiveKind kind;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"zip",
       "zip -q -r a.zip logs",
       "a.zip",
       ArchiveKind::kZip,
       {{"ex240115.log", first}, {"ex240116.log", "second log\n"}}},
      {"tar",
       "tar -cf a.tar logs",
       "a.tar",
       ArchiveKind::kTar,
       {{"ex240115.log", first}, {"ex240116.log", "second log\n"}}},
      {"tar.gz",
       "tar -czf a.tar.gz logs",
       "a.tar.gz",
       ArchiveKind::kGzip,
       {{"ex240115.log", first}, {"ex240116.log", "second log\n"}}},
      {"tgz",
       "tar -czf a.TGZ logs",
       "a.TGZ",
       ArchiveKind::kGzip,
       {{"ex240115.log", first}, {"ex240116.log", "second log\n"}}},
      {"tar.Z",
       "tar -cf - logs | compress -c > a.tar.Z",
       "a.tar.Z",
       ArchiveKind::kCompress,
       {{"ex240115.log", first}, {"ex240116.log", "second log\n"}}},
      {"gzip of one log",
       "gzip -c logs/ex240115.log > ex240115.log.gz",
       "ex240115.log.gz",
       ArchiveKind::kGzip,
       {{"ex240115.log", first}}},
      {"compress of one log",
       "compress -c logs/ex240115.log > ex240115.log.Z",
       "ex240115.log.Z",
       ArchiveKind::kCompress,
       {{"ex240115.log", first}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one target, and a file left by the case before would break the exact
    // comparison of the tree.
    fs::remove_all(out_);
    fs::create_directories(out_);
    Sh(c.command);
    const std::string path = (dir_ / "src" / c.file).string();
    auto kind = DetectArchiveByContent(path);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(*kind, c.kind) << ArchiveKindName(*kind);
    EXPECT_TRUE(IsArchiveFile(path));

    RecordingObserver observer;
    auto report = ExtractArchive(path, out_.string(), {}, &observer);
    // There are two levels of failure: the outer status says whether extraction could start,
    // report->error whether the archive broke on the way. Both have to be checked.
    ASSERT_TRUE(report.ok()) << report.status().ToString();
    EXPECT_TRUE(report->error.ok()) << report->error.ToString();
    EXPECT_TRUE(report->refused.empty());
    EXPECT_EQ(Tree(out_), c.expected);
    // Only file content counts: 5001 + 11 = 5012 bytes for the archives of the folder, 5001 for a
    // single log. The folder entries that zip -r and tar store are neither counted as files nor
    // reported as refused.
    std::uint64_t total = 0;
    for (const auto& [_, content] : c.expected) total += content.size();
    EXPECT_EQ(report->total_bytes, total);
    EXPECT_EQ(report->files.size(), c.expected.size());
    EXPECT_GT(observer.progress_calls, 0);
    ExpectNothingOutside();
  }
}

TEST_F(ArchiveTest, PlainAndMissingFilesAreNotExtracted) {
  const std::string log = (dir_ / "src" / "logs" / "ex240115.log").string();
  EXPECT_FALSE(IsArchiveFile(log));
  // A failed detection would turn into kZip here and miss kNone, so an error cannot pass for "not
  // an archive".
  EXPECT_EQ(DetectArchiveByContent(log).value_or(ArchiveKind::kZip), ArchiveKind::kNone);
  auto plain = ExtractArchive(log, out_.string());
  EXPECT_EQ(plain.status().code(), Code::kInvalid) << plain.status().ToString();

  // A plain text file under an archive's name is still not an archive.
  WriteFile(dir_ / "src" / "fake.gz", "just text\n");
  auto fake = ExtractArchive((dir_ / "src" / "fake.gz").string(), out_.string());
  EXPECT_EQ(fake.status().code(), Code::kInvalid) << fake.status().ToString();

  auto missing = ExtractArchive((dir_ / "src" / "nope.zip").string(), out_.string());
  EXPECT_EQ(missing.status().code(), Code::kNotFound);
  Sh("zip -q a.zip logs/ex240115.log");
  // The archive is good this time; it is the target folder that does not exist, and extraction
  // reports that instead of creating it.
  auto no_folder = ExtractArchive((dir_ / "src" / "a.zip").string(), (dir_ / "none").string());
  EXPECT_EQ(no_folder.status().code(), Code::kNotFound);
  // Covers all four failed calls above: none of them left anything in the target.
  EXPECT_TRUE(fs::is_empty(out_));
  // This check goes by the name alone, so the files need not exist. Upper case is accepted, and
  // the last suffix decides: ex1.log.Z is compress, ex1.log nothing.
  EXPECT_EQ(ArchiveKindByExtension("EX1.ZIP"), ArchiveKind::kZip);
  EXPECT_EQ(ArchiveKindByExtension("ex1.log.Z"), ArchiveKind::kCompress);
  EXPECT_EQ(ArchiveKindByExtension("ex1.log"), ArchiveKind::kNone);
}

// A ".." is refused only when it leads above the top: logs/../ok.log goes down one and back up one
// and is kept, logs/../../evil3.txt goes one further and is not. In the tar, the link "up" is
// refused and never made, so up/victim.txt is an ordinary entry whose base name lands inside the
// target. The folder entry "dir" appears in neither set.
TEST_F(ArchiveTest, HostileNamesAndEntryTypesAreRefusedAndNothingIsWrittenOutside) {
  struct Case {
    const char* name;
    const char* script;
    const char* file;
    std::set<std::string> extracted;  // base names that may land in the folder
    std::set<std::string> refused;    // stored names that must be reported
  } cases[] = {
      {"zip with climbing and absolute names",
       "z = zipfile.ZipFile('h.zip', 'w')\n"
       "z.writestr('../../outside/victim.txt', 'owned')\n"
       "z.writestr('../evil1.txt', 'x')\n"
       "z.writestr('/tmp/evil2.txt', 'x')\n"
       "z.writestr('logs/../../evil3.txt', 'x')\n"
       "z.writestr('C:\\\\evil4.txt', 'x')\n"
       "z.writestr('logs/../ok.log', 'fine')\n"
       "z.close()\n",
       "h.zip",
       {"ok.log"},
       // (zipfile writes the "\\" as "/")
       {"../../outside/victim.txt", "../evil1.txt", "/tmp/evil2.txt", "logs/../../evil3.txt",
        "C:/evil4.txt"}},
      {"tar with links, devices and climbing names",
       "t = tarfile.open('h.tar', 'w')\n"
       "def add(name, kind, link='', data=b''):\n"
       "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = len(data)\n"
       "    t.addfile(i, io.BytesIO(data) if data else None)\n"
       "add('up', tarfile.SYMTYPE, '../../outside')\n"
       "add('up/victim.txt', tarfile.REGTYPE, data=b'owned')\n"
       "add('hard.txt', tarfile.LNKTYPE, '../../outside/victim.txt')\n"
       "add('dev', tarfile.CHRTYPE)\n"
       "add('fifo', tarfile.FIFOTYPE)\n"
       "add('../../outside/victim.txt', tarfile.REGTYPE, data=b'owned')\n"
       "add('/abs.txt', tarfile.REGTYPE, data=b'x')\n"
       "add('dir', tarfile.DIRTYPE)\n"
       "add('dir/good.log', tarfile.REGTYPE, data=b'good')\n"
       "t.close()\n",
       "h.tar",
       {"victim.txt", "good.log"},
       {"up", "hard.txt", "dev", "fifo", "../../outside/victim.txt", "/abs.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directories(out_);
    Py(c.script);
    RecordingObserver observer;
    auto report = ExtractArchive((dir_ / "src" / c.file).string(), out_.string(), {}, &observer);
    ASSERT_TRUE(report.ok()) << report.status().ToString();
    std::set<std::string> refused;
    // Refusals are compared under the name stored in the archive, not the base name, because two
    // entries here share the base name victim.txt and only one of them is refused.
    for (const auto& r : report->refused) {
      refused.insert(r.stored_name);
      EXPECT_FALSE(r.reason.empty()) << r.stored_name;
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(Names(*report), c.extracted);
    // Looks at the disk as well as the report, so a file that was written but not reported is
    // found too.
    for (const auto& name : fs::directory_iterator(out_)) {
      EXPECT_TRUE(c.extracted.count(name.path().filename().string())) << name.path();
    }
    ExpectNothingOutside();
    int refused_events = 0;
    // Each comparison adds 0 or 1. The observer must hear of every refusal exactly once: 5 for the
    // zip, 6 for the tar.
    for (const auto& e : observer.events) refused_events += e.rfind("refused ", 0) == 0;
    EXPECT_EQ(refused_events, static_cast<int>(c.refused.size()));
  }
}

TEST_F(ArchiveTest, SymlinksInArchivesAndInTheFolderAreNeverFollowed) {
  // zip -y stores a symbolic link as a link.
  fs::create_symlink("../../outside/victim.txt", dir_ / "src" / "link.log");
  // Without -y, zip would follow the link and store the text of victim.txt as an ordinary file,
  // and there would be nothing to refuse.
  Sh("zip -q -y l.zip link.log logs/ex240115.log");
  auto zipped = ExtractArchive((dir_ / "src" / "l.zip").string(), out_.string());
  ASSERT_TRUE(zipped.ok()) << zipped.status().ToString();
  ASSERT_EQ(zipped->refused.size(), 1u);
  EXPECT_EQ(zipped->refused[0].stored_name, "link.log");
  EXPECT_EQ(zipped->refused[0].reason, "symbolic link");

  // A link already in the folder under an entry's name is replaced, not written through.
  fs::remove_all(out_);
  // The first half left a real ex240115.log in the target; unless the folder is emptied,
  // create_symlink fails because the name is taken.
  fs::create_directories(out_);
  fs::create_symlink("../../outside/victim.txt", out_ / "ex240115.log");
  Sh("tar -cf a.tar logs/ex240115.log");
  auto tarred = ExtractArchive((dir_ / "src" / "a.tar").string(), out_.string());
  ASSERT_TRUE(tarred.ok()) << tarred.status().ToString();
  EXPECT_TRUE(tarred->refused.empty());
  // Asked before the content is read, since ReadFile on a remaining link would show the file
  // behind it. ExpectNothingOutside then proves that the link's target kept its text.
  EXPECT_FALSE(fs::is_symlink(out_ / "ex240115.log"));
  EXPECT_EQ(ReadFile(out_ / "ex240115.log"), std::string(5000, 'a') + "\n");
  ExpectNothingOutside();
}

TEST_F(ArchiveTest, TheByteCapStopsExtractionAndLeavesNoPartialFile) {
  // zip (sizes known in advance), tar.gz, and a gzip stream whose size is only seen by reading.
  WriteFile(dir_ / "src" / "big.log", std::string(3u << 20, 'z'));
  // The order of the names matters. The 11 bytes of the first log fit under the cap of 1,048,576,
  // big.log with 3,145,728 does not, and the last log with 5001 would fit again. It must still be
  // absent, because the cap ends the run and does not just skip one entry.
  Sh("zip -q c.zip logs/W3SVC1/ex240116.log big.log logs/ex240115.log");
  Sh("tar -czf c.tar.gz logs/W3SVC1/ex240116.log big.log logs/ex240115.log");
  Sh("gzip -c big.log > big.log.gz");
  struct {
    const char* file;
    std::set<std::string> kept;
  } cases[] = {
      {"c.zip", {"ex240116.log"}},
      {"c.tar.gz", {"ex240116.log"}},
      {"big.log.gz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(out_);
    fs::create_directories(out_);
    ExtractLimits limits;
    limits.max_total_bytes = 1u << 20;
    auto report = ExtractArchive((dir_ / "src" / c.file).string(), out_.string(), limits);
    ASSERT_TRUE(report.ok()) << report.status().ToString();
    EXPECT_TRUE(report->stopped_at_limit);
    // Only the entry that hit the cap is reported as refused; the entries behind it are not
    // listed.
    ASSERT_EQ(report->refused.size(), 1u);
    EXPECT_NE(report->refused[0].reason.find("limit"), std::string::npos);
    EXPECT_EQ(Names(*report), c.kept);
    std::set<std::string> present;
    // Read from the disk, so a partly written big.log would show up here even if the report left
    // it out.
    for (const auto& e : fs::directory_iterator(out_)) present.insert(e.path().filename());
    EXPECT_EQ(present, c.kept);
    EXPECT_LE(report->total_bytes, limits.max_total_bytes);
    ExpectNothingOutside();
  }
}

// The small log comes first in the tar, so its data lies in the part that survives the cut, while
// big.log runs into the missing end.
TEST_F(ArchiveTest, ABrokenArchiveKeepsWhatCameBeforeAndSaysSo) {
  WriteFile(dir_ / "src" / "big.log", std::string(1u << 20, 'q') + "tail");
  Sh("tar -czf t.tar.gz logs/W3SVC1/ex240116.log big.log");
  const fs::path full = dir_ / "src" / "t.tar.gz";
  const std::string bytes = ReadFile(full);
  // Multiplying before dividing keeps the integer arithmetic right: 1500 * 2 / 3 is 1000, whereas
  // 2 / 3 on its own would be 0.
  WriteFile(dir_ / "src" / "cut.tar.gz", bytes.substr(0, bytes.size() * 2 / 3));
  auto report = ExtractArchive((dir_ / "src" / "cut.tar.gz").string(), out_.string());
  // A stream that ends early is no failure of the call: the report is returned with its error set,
  // and it lists the files finished before the break.
  ASSERT_TRUE(report.ok()) << report.status().ToString();
  EXPECT_FALSE(report->error.ok());
  EXPECT_EQ(Names(*report), (std::set<std::string>{"ex240116.log"}));
  EXPECT_FALSE(fs::exists(out_ / "big.log"));
  ExpectNothingOutside();
}

TEST_F(ArchiveTest, AddFileToZipCreatesAddsAndReplaces) {
  // Only the folder is made; the zip does not exist yet, so the first AddFileToZip has to create
  // it.
  const fs::path zip = dir_ / "work" / "LogFiles" / "ex240115.zip";
  fs::create_directories(zip.parent_path());
  const fs::path log = dir_ / "src" / "logs" / "ex240115.log";
  Status added = AddFileToZip(zip.string(), log.string());
  ASSERT_TRUE(added.ok()) << added.ToString();
  Sh("gzip -c logs/W3SVC1/ex240116.log > ex240116.log.gz");
  ASSERT_TRUE(AddFileToZip(zip.string(), (dir_ / "src" / "ex240116.log.gz").string()).ok());
  // The same path with new content: the third call must replace the entry, which is why 2 files
  // and not 3 are expected below.
  WriteFile(log, "newer content\n");
  ASSERT_TRUE(AddFileToZip(zip.string(), log.string()).ok());
  EXPECT_FALSE(fs::exists(zip.string() + ".orv-new"));

  // Debian's unzip reads it, and the packed file is stored, not deflated again.
  Sh("unzip -tq '" + zip.string() + "'");
  // The exit status is that of the last grep, so Sh fails unless the line for the .gz entry says
  // Stored.
  Sh("unzip -v '" + zip.string() + "' | grep ex240116.log.gz | grep -q Stored");
  auto report = ExtractArchive(zip.string(), out_.string());
  ASSERT_TRUE(report.ok()) << report.status().ToString();
  EXPECT_EQ(report->files.size(), 2u);
  EXPECT_EQ(ReadFile(out_ / "ex240115.log"), "newer content\n");
  EXPECT_EQ(ReadFile(out_ / "ex240116.log.gz"), ReadFile(dir_ / "src" / "ex240116.log.gz"));

  EXPECT_EQ(AddFileToZip(zip.string(), (dir_ / "nope").string()).code(), Code::kNotFound);
  WriteFile(dir_ / "work" / "not.zip", "text");
  EXPECT_EQ(AddFileToZip((dir_ / "work" / "not.zip").string(), log.string()).code(),
            Code::kInvalid);
  // A refused add must leave the existing file as it was, even though it is not a zip.
  EXPECT_EQ(ReadFile(dir_ / "work" / "not.zip"), "text");
}

}  // namespace
}  // namespace orv::archive
