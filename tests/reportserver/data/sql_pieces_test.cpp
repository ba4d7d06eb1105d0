// Fragments with bound values, the query pieces of a request and the catalogue templates.

#include <gtest/gtest.h>

#include "reportserver/data/query_pieces.h"
#include "reportserver/data/sql_fragment.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {
namespace {

TEST(SqlFragmentTest, InsertBeforeKeepsValuesInPlaceholderOrder) {
  SqlFragment q("SELECT a FROM t WHERE b = ");
  q.AppendParam(std::string("first"));
  q.Append(" GROUP BY a HAVING c = ");
  q.AppendParam(std::int64_t{3});
  SqlFragment piece(" and d = ");
  piece.AppendParam(std::string("middle"));
  piece.Append(" ");
  // The marker is found whatever its case. The piece's value must land between the two existing
  // ones; added at the end, "middle" would be bound to "c = ?" and 3 to "d = ?".
  ASSERT_TRUE(q.InsertBefore("group by", piece));
  EXPECT_EQ(q.text(), "SELECT a FROM t WHERE b = ?  and d = ? GROUP BY a HAVING c = ?");
  ASSERT_EQ(q.params().size(), 3u);
  EXPECT_EQ(std::get<std::string>(q.params()[0]), "first");
  EXPECT_EQ(std::get<std::string>(q.params()[1]), "middle");
  EXPECT_EQ(std::get<std::int64_t>(q.params()[2]), 3);
}

TEST(SqlFragmentTest, MarkersAndPlaceholdersInsideLiteralsDoNotCount) {
  // The marker and a "?" stand inside a single-quoted literal, and another "?" inside a
  // double-quoted one. Counting or splitting there would shift the values or break the literal.
  SqlFragment q("SELECT 'GROUP BY ?' x, \"a?b\" y FROM t GROUP BY x");
  EXPECT_EQ(CountPlaceholders(q.text()), 0u);
  ASSERT_TRUE(q.InsertBefore("GROUP BY", SqlFragment("/*here*/ ")));
  EXPECT_EQ(q.text(), "SELECT 'GROUP BY ?' x, \"a?b\" y FROM t /*here*/ GROUP BY x");
  EXPECT_FALSE(q.InsertBefore("HAVING", SqlFragment("x")));
}

TEST(SqlFragmentTest, LikeValuesMatchOnlyThemselves) {
  // "%" and "_" are wildcards in LIKE, and the backslash that escapes them must itself be doubled,
  // or it would escape the character after it.
  EXPECT_EQ(EscapeLikeValue("50%_off\\x"), "50\\%\\_off\\\\x");
  EXPECT_EQ(EscapeLikeValue("plain"), "plain");
}

TEST(QueryPiecesTest, PeriodPieces) {
  QueryPieces qp;
  // Both days belong to the period. The time ranges end before 45031, so a moment such as 45030.9
  // still counts, while the day ranges compare whole days as text and include 45030 itself.
  qp.SetPeriod(45000, 45030);
  EXPECT_EQ(qp[QueryPieces::kDateTimeRange].text(),
            " (DDateTime >= 45000) .and. (DDateTime < 45031) ");
  EXPECT_EQ(qp[QueryPieces::kCompleteDateTimeRange].text(),
            " (Complete.DDateTime >= 45000) .and. (Complete.DDateTime < 45031) ");
  EXPECT_EQ(qp[QueryPieces::kDayRange].text(), " (DDate >= \"45000\") .and. (DDate <= \"45030\") ");
  EXPECT_EQ(qp[QueryPieces::kErrorDayRange].text(),
            " (FilesErr.DDate >= \"45000\") .and. (FilesErr.DDate <= \"45030\") ");
  EXPECT_EQ(qp[QueryPieces::kDayRangeCopy], qp[QueryPieces::kDayRange]);
  // The day numbers are written straight into the text, so a query with this piece has no values
  // to bind for it.
  EXPECT_TRUE(qp[QueryPieces::kDayRange].params().empty());
}

TEST(QueryPiecesTest, DrillDownBindsTheValueAndChecksTheColumn) {
  QueryPieces qp;
  // The value carries a double quote, which would end a literal if it were written into the text.
  // It goes in as a parameter and arrives unchanged.
  ASSERT_TRUE(qp.SetDrillDown("Referer.RefMain", "a\"b").ok());
  EXPECT_EQ(qp[QueryPieces::kDrillDown].text(), " and Referer.RefMain == ? ");
  ASSERT_EQ(qp[QueryPieces::kDrillDown].params().size(), 1u);
  EXPECT_EQ(std::get<std::string>(qp[QueryPieces::kDrillDown].params()[0]), "a\"b");
  // A column name cannot be bound as a value, so its form is checked instead: blanks, other signs,
  // a third part or an empty part beside the dot are refused.
  for (const char* bad : {"", "a b", "a.b.c", "x;drop", ".a", "a."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(qp.SetDrillDown(bad, "v").ok());
  }
}

TEST(ExpandTemplateTest, PiecesKeepTheirValues) {
  QueryPieces qp;
  qp[QueryPieces::kPageTypes] = SqlFragment::Param(std::string(".htm."));
  ASSERT_TRUE(qp.SetDrillDown("FileStat.MyIndex", "9").ok());
  // One unknown piece number fails the whole expansion, even though 24 and 28 could be filled in.
  auto f = ExpandTemplate("a {24} and b $ {28} and {99}", qp);
  EXPECT_FALSE(f.ok());
  f = ExpandTemplate("a {24} and b $ {28}", qp);
  ASSERT_TRUE(f.ok());
  // The values follow the order of the placeholders in the template, not the order in which the
  // pieces were set: {24} comes first, so "9" precedes ".htm.".
  EXPECT_EQ(f->text(), "a  and FileStat.MyIndex == ?  and b $ ?");
  ASSERT_EQ(f->params().size(), 2u);
  EXPECT_EQ(std::get<std::string>(f->params()[0]), "9");
  EXPECT_EQ(std::get<std::string>(f->params()[1]), ".htm.");
  // A range on a table's own time column; a bad column name is refused.
  qp.SetPeriod(45000, 45001);
  // The name after the colon replaces the usual time column. The last day is 45001, so the range
  // ends before 45002.
  f = ExpandTemplate("{11:vislast200.EndDate}", qp);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->text(), " (vislast200.EndDate >= 45000) .and. (vislast200.EndDate < 45002) ");
  // For {13} the name is a table, and the day column ddate is added to it.
  f = ExpandTemplate("{13:keywords}", qp);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->text(), " (keywords.ddate >= \"45000\") .and. (keywords.ddate <= \"45001\") ");
  for (const char* bad : {"{11:a.b.c}", "{11:a;b}", "{11:a.b!}", "{11:.b}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ExpandTemplate(bad, qp).ok());
  }
  // A piece that is not a number and a brace that is never closed are errors, not text to be
  // passed through.
  EXPECT_FALSE(ExpandTemplate("{x}", qp).ok());
  EXPECT_FALSE(ExpandTemplate("{12", qp).ok());
}

}  // namespace
}  // namespace orv::report
