// The file catalogue and the file statistics through the engine.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/engine_fixture.h"
#include "mergemonitor/aggregators/tfrmfiles.h"

namespace orv::merge::testing {
namespace {

TEST(FileCatalogue, MainDirectories) {
  struct Case {
    const char* name;
    const char* main_dir;
  };
  const Case cases[] = {
      {"/dir/page.htm", "/dir"},
      {"/page.htm", "/"},
      {"/", "/"},
      {"/dir/sub/page.htm", "/dir"},
      {"dir/page.htm", "dir/"},
      {"dir/sub/page.htm", "dir/sub"},
      {"/dir/", "/dir"},
      {"/v1.2/page", "/v1.2"},
      {"Unknown", "Unknown"},
      {"\\scripts\\x.exe", "\\scripts"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(agg::TfrmFiles::MainDirOf(c.name), c.main_dir);
  }
}

TEST(FileCatalogue, CaseFoldedNamesShareOneRecordAcrossFiles) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/Docs/Guide.htm") +
          Ncsa("1.1.1.1", "10:00:10", "/docs/guide.htm") +
          Ncsa("1.1.1.1", "10:00:20", "/img/logo.gif") + Ncsa("1.1.1.1", "10:00:30", "/index.htm"));
  EXPECT_EQ(f.Q("SELECT MYINDEX, FILENAME, FILETYPE, MAINDIR, DOMAINNAME, CATEGORYIN, ACCEPTABLE "
                "FROM FilNames ORDER BY MYINDEX"),
            (Rows{{"         1", "/Docs/Guide.htm", ".htm", "/docs", "/docs/guide.htm", "0", "1"},
                  {"         2", "/img/logo.gif", ".gif", "/img", "/img/logo.gif", "0", "1"},
                  {"         3", "/index.htm", ".htm", "/", "/index.htm", "0", "1"}}));
  // A later file in other letter case reuses the stored index; a new name gets the next one.
  f.Merge(Ncsa("2.2.2.2", "11:00:00", "/DOCS/GUIDE.HTM") + Ncsa("2.2.2.2", "11:00:05", "/new.htm"),
          "access2.log");
  EXPECT_EQ(f.Q("SELECT MYINDEX, FILENAME FROM FilNames ORDER BY MYINDEX"),
            (Rows{{"         1", "/Docs/Guide.htm"},
                  {"         2", "/img/logo.gif"},
                  {"         3", "/index.htm"},
                  {"         4", "/new.htm"}}));
  EXPECT_EQ(f.Q("SELECT DTIME, MYINDEX FROM Complete WHERE DTIME >= '11' ORDER BY DTIME"),
            (Rows{{"11:00:00", "         1"}, {"11:00:05", "         4"}}));
}

// The domain of a file is the host of an absolute request, else the path cut at 50; the last
// line of a file decides it, in its own letter case.
TEST(FileCatalogue, DomainIsTheHostOrThePathAsTheLastLineGaveIt) {
  const std::string long_path = "/a-long-directory-name/another-long-directory-name/page.htm";
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "http://www.Example.com/x.htm") +
          Ncsa("1.1.1.1", "10:00:10", long_path) + Ncsa("1.1.1.1", "10:00:20", "/Mixed.htm") +
          Ncsa("1.1.1.1", "10:00:30", "http://other.example.org/y.htm") +
          Ncsa("1.1.1.1", "10:00:40", "http://WWW.EXAMPLE.COM/X.HTM") +
          Ncsa("1.1.1.1", "10:00:50", "/MIXED.htm"));
  EXPECT_EQ(f.Q("SELECT FILENAME, DOMAINNAME FROM FilNames ORDER BY MYINDEX"),
            (Rows{{"x.htm", "WWW.EXAMPLE.COM"},
                  {long_path, long_path.substr(0, 50)},
                  {"/Mixed.htm", "/MIXED.htm"},
                  {"y.htm", "other.example.org"}}));
}

TEST(FileCatalogue, NewIndexesFollowTheLargestStoredOne) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm") + Ncsa("1.1.1.1", "10:00:10", "/b.htm"));
  // A deleted and packed record leaves a gap: the next index must not take a stored one.
  f.Q("DELETE FROM FilNames WHERE FILENAME = '/a.htm'");
  f.Merge(Ncsa("1.1.1.1", "11:00:00", "/c.htm"), "access2.log");
  EXPECT_EQ(f.Q("SELECT MYINDEX, FILENAME FROM FilNames ORDER BY MYINDEX"),
            (Rows{{"         2", "/b.htm"}, {"         3", "/c.htm"}}));
}

TEST(FileCatalogue, ProxyProfilesCatalogueTheHostWithItsCategory) {
  EngineFixture f(Profile{{"ProfilType", "Proxy"}});
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "http://www.google.com/search?q=x") +
          Ncsa("1.1.1.1", "10:00:10", "http://10.1.2.3") +
          Ncsa("1.1.1.1", "10:00:20", "http://www.facebook.com/home.php") +
          Ncsa("1.1.1.1", "10:00:30", "http://intranet.example.org/page.htm"));
  EXPECT_EQ(f.Q("SELECT FILENAME, FILETYPE, CATEGORYIN, ACCEPTABLE FROM FilNames ORDER BY MYINDEX"),
            (Rows{{"www.google.com", ".htm", "1", "1"},
                  {"10.1.2.3", "Unknown", "19", "1"},
                  {"www.facebook.com", ".php", "4", "0"},
                  {"intranet.example.org", ".htm", "19", "1"}}));
}

// Each file's record of a day carries the type its first line gave, in this save and the next.
TEST(FileStatistics, EachRecordKeepsItsFilesType) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm") + Ncsa("1.1.1.1", "10:00:10", "/logo.gif") +
          Ncsa("1.1.1.1", "10:00:20", "/guide.pdf") + Ncsa("1.1.1.1", "10:00:30", "/a.htm"));
  f.Merge(Ncsa("2.2.2.2", "11:00:00", "/guide.pdf", 200, "-", "x", "-", 400, "05") +
              Ncsa("2.2.2.2", "11:00:10", "/a.htm", 200, "-", "x", "-", 400, "05"),
          "access2.log");
  EXPECT_EQ(f.Q("SELECT f.FILENAME, s.DDATE, s.FILETYPE FROM FileStat s JOIN FilNames f "
                "ON f.MYINDEX = s.MYINDEX ORDER BY s.DDATE, f.FILENAME"),
            (Rows{{"/a.htm", MarchDay(4), ".htm"},
                  {"/guide.pdf", MarchDay(4), ".pdf"},
                  {"/logo.gif", MarchDay(4), ".gif"},
                  {"/a.htm", MarchDay(5), ".htm"},
                  {"/guide.pdf", MarchDay(5), ".pdf"}}));
}

TEST(FileStatistics, EntriesExitsAndDays) {
  EngineFixture f;
  // One visit of three pages, then a visit on the next day.
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm") + Ncsa("1.1.1.1", "10:01:00", "/b.htm") +
          Ncsa("1.1.1.1", "10:02:00", "/c.htm") + Ncsa("1.1.1.1", "10:02:30", "/c.htm") +
          Ncsa("1.1.1.1", "09:00:00", "/a.htm", 200, "-", "x", "-", 400, "05"));
  EXPECT_EQ(f.Q("SELECT f.FILENAME, s.DDATE, s.HITS, s.PAGEVIEWS, s.CLIENTS, s.NKB, s.EXITPAGE, "
                "s.FILETYPE FROM FileStat s JOIN FilNames f ON f.MYINDEX = s.MYINDEX "
                "ORDER BY s.DDATE, f.FILENAME"),
            (Rows{{"/a.htm", MarchDay(4), "1", "1", "1", "1000.0", "0", ".htm"},
                  {"/b.htm", MarchDay(4), "1", "1", "0", "1000.0", "0", ".htm"},
                  {"/c.htm", MarchDay(4), "2", "2", "0", "2000.0", "1", ".htm"},
                  {"/a.htm", MarchDay(5), "1", "1", "1", "400.0", "1", ".htm"}}));
  // Exits of the same day in a later save add to the stored ones.
  f.Merge(Ncsa("7.7.7.7", "15:00:00", "/c.htm"), "access2.log");
  EXPECT_EQ(f.V("SELECT s.EXITPAGE FROM FileStat s JOIN FilNames f ON f.MYINDEX = s.MYINDEX "
                "WHERE f.FILENAME = '/c.htm'"),
            "2");
}

}  // namespace
}  // namespace orv::merge::testing
