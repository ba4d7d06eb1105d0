#include "shared/memtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace orv::shared {
namespace {

MemTable MakeTable() {
  return MemTable("T", {{"Code", FieldKind::kText, 4},
                        {"Name", FieldKind::kText, 0},
                        {"Count", FieldKind::kInteger, 0},
                        {"Ok", FieldKind::kLogical, 0},
                        {"Rate", FieldKind::kFloat, 0}});
}

TEST(MemTable, LoadsByColumnNames) {
  MemTable t = MakeTable();
  // Columns in another order and case, an unknown column, a BOM and CR LF line ends, an empty
  // line, a short line and a value longer than its field.
  t.LoadFromText(
      "\xEF\xBB\xBFname\tEXTRA\tcode\tok\tcount\trate\r\n"
      "Alpha\tx\tAB\tT\t12\t1.5\r\n"
      "\r\n"
      "Beta\ty\tTOOLONG\tfalse\t-3\n"
      "Gamma\n");
  ASSERT_TRUE(t.active());
  ASSERT_EQ(t.RecordCount(), 3u);
  const int code = t.FieldIndex("CODE"), name = t.FieldIndex("name"), count = t.FieldIndex("Count"),
            ok = t.FieldIndex("ok"), rate = t.FieldIndex("rate");
  EXPECT_EQ(t.FieldIndex("Extra"), -1);
  EXPECT_EQ(t.Text(0, name), "Alpha");
  EXPECT_EQ(t.Text(0, code), "AB");
  EXPECT_TRUE(t.Logical(0, ok));
  EXPECT_EQ(t.Integer(0, count), 12);
  EXPECT_EQ(t.Float(0, rate), 1.5);
  EXPECT_EQ(t.Text(1, code), "TOOL");  // cut at the field width
  EXPECT_FALSE(t.Logical(1, ok));
  EXPECT_EQ(t.Integer(1, count), -3);
  EXPECT_EQ(t.Text(1, rate), "");  // a missing value leaves the field empty
  EXPECT_EQ(t.Text(2, name), "Gamma");
  EXPECT_EQ(t.Text(2, code), "");
  EXPECT_EQ(t.Text(9, name), "");  // out of range: empty
  EXPECT_EQ(t.Text(0, 42), "");
}

TEST(MemTable, ValueConversions) {
  MemTable t = MakeTable();
  t.LoadFromText(
      "Ok\tCount\n"
      "T\t 7 \nTrue\tx\ny\t+4\nYES\t\n1\t3.9\nF\t\nno\t\n");
  const bool want_ok[] = {true, true, true, true, true, false, false};
  const std::int64_t want_count[] = {7, 0, 4, 0, 3, 0, 0};
  ASSERT_EQ(t.RecordCount(), 7u);
  for (std::size_t r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(t.Logical(r, t.FieldIndex("Ok")), want_ok[r]);
    EXPECT_EQ(t.Integer(r, t.FieldIndex("Count")), want_count[r]);
  }
}

TEST(MemTable, ReloadReplacesAndSortIsStable) {
  MemTable t = MakeTable();
  t.LoadFromText("Code\tName\nA\tfirst\n");
  t.LoadFromText("Code\tName\tOk\nb\t1\tF\nA\t2\tT\nB\t3\tT\na\t4\tF\n");
  ASSERT_EQ(t.RecordCount(), 4u);
  t.SortBy(t.FieldIndex("Code"), false);
  std::string names;
  for (std::size_t r = 0; r < 4; ++r) names += t.Text(r, t.FieldIndex("Name"));
  EXPECT_EQ(names, "2413");  // without case, equal keys in file order
  t.SortBy(t.FieldIndex("Ok"), true);
  names.clear();
  for (std::size_t r = 0; r < 4; ++r) names += t.Text(r, t.FieldIndex("Name"));
  EXPECT_EQ(names, "2341");  // true first, order kept within each
  t.Close();
  EXPECT_FALSE(t.active());
  EXPECT_EQ(t.RecordCount(), 0u);
}

TEST(MemTable, FileErrorsAreReported) {
  MemTable t = MakeTable();
  const Status missing = t.LoadFromFile("/nonexistent/list.txt");
  EXPECT_EQ(missing.code(), Code::kNotFound);
  EXPECT_NE(missing.message().find("/nonexistent/list.txt"), std::string::npos);
  EXPECT_FALSE(t.active());
  EXPECT_EQ(t.LoadFromFile("/tmp").code(), Code::kIo);

  char path[] = "/tmp/orv_memtable_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(t.LoadFromFile(path).ok());  // an empty file: an empty, active table
  EXPECT_TRUE(t.active());
  EXPECT_EQ(t.RecordCount(), 0u);
  std::ofstream(path) << "Code\tName\nX\tY\n";
  ASSERT_TRUE(t.LoadFromFile(path).ok());
  EXPECT_EQ(t.Text(0, 1), "Y");
  unlink(path);
}

}  // namespace
}  // namespace orv::shared
