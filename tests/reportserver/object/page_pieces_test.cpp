// The page pieces of the report server object and the pages a request returns in place of a
// report.

#include "reportserver/object/page_pieces.h"

#include <gtest/gtest.h>

#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"

namespace orv::object {
namespace {

// The second argument gives both margins and the third the background colour. The last one, when
// true, leaves out the link styles.
TEST(PagePieces, HeadAndMessagePage) {
  const std::string head = WritePageHead("", "5", "#F7F7F7", "", "", false);
  // Searching backwards from position 0 can match only at the very start, so this also fails if
  // anything is written before the html tag.
  EXPECT_EQ(head.rfind("<html><head><STYLE type=\"text/css\" title=\"Bright Colours\"> \r\n", 0),
            0u);
  EXPECT_NE(head.find("A:active { color : red; text-decoration: none } \r\n</STYLE></head> \r\n"
                      "<body topmargin=\"5\" leftmargin=\"5\" bgcolor=\"#F7F7F7\" > \r\n"
                      "<p><font face=\"Arial\" >\r\n"),
            std::string::npos);
  EXPECT_EQ(WritePageHead("", "0", "#FFFFFF", "", "", true).find("A:link"), std::string::npos);
  // "Error: " stands twice in the expected text: the page puts its own in front and the message
  // brings another. The message's tags come out escaped, as text.
  const std::string error = WriteMessagePage("Error: <b>bad</b>", true, "#FFFFFF");
  EXPECT_NE(
      error.find("<font face=\"Arial\" color=\"#F00000\"> Error: Error: &lt;b&gt;bad&lt;/b&gt;"
                 "</font></td></tr></body></html>"),
      std::string::npos);
}

TEST(PagePieces, ListConverters) {
  // The line end becomes a blank and a semicolon, so a list does not survive the round trip: "a;b"
  // gives "a\r\nb", which comes back as "a ;b".
  EXPECT_EQ(LinesToList("a\r\nb"), "a ;b");
  EXPECT_EQ(ListToLines("a;b"), "a\r\nb");
  // Outer blanks are dropped, and the double blank between the first two words gives one line end,
  // not two.
  EXPECT_EQ(BlanksToLines(" one  two three "), "one\r\ntwo\r\nthree");
  EXPECT_EQ(BlanksToLines("a    b"), "a\r\n\r\nb") << "one pass: four blanks leave an empty line";
}

TEST(PagePieces, PagesInPlaceOfAReport) {
  EXPECT_NE(SessionExpiredPage().find(
                "<br><br><b><center>The session has expired - Please log in again</center></b>"
                "</font></p></body></html>"),
            std::string::npos);
  EXPECT_NE(NotECommercePage().find("Your profile is not a Orvanta eCommerce profile<br>"),
            std::string::npos);
  EXPECT_NE(UpdatingPage().find("Your Orvanta database is currently being updated"),
            std::string::npos);
  // The profile name is escaped before it goes into the page, its quotes included.
  const std::string plain = WriteNoDataPage("Shop & \"Co\"", "120");
  EXPECT_NE(plain.find("No data was found in the database for profile Shop &amp; &quot;Co&quot;."
                       "</b>"),
            std::string::npos);
  EXPECT_NE(plain.find("Note: The next scan on this server will start in 120 seconds </font></td>"
                       "</tr></table></body></html>"),
            std::string::npos);
  const std::string hosted = WriteHostedNoDataPage("Shop", "60");
  EXPECT_NE(hosted.find("onload='parent.tabs2.window.location = \"optionssub.asp\";'"),
            std::string::npos);
  EXPECT_NE(hosted.find("<li>Copy the script to your web pages</li>"), std::string::npos);
  EXPECT_NE(hosted.find("start in 60 seconds"), std::string::npos);
}

TEST(RequestValues, DatesSessionsAndSessionFiles) {
  // The month comes first: this is 9 March, not 3 September.
  auto day = ParseRequestDate("03-09-2024");
  ASSERT_TRUE(day.ok());
  EXPECT_EQ(*day, dt::EncodeDate(2024, 3, 9));
  // In turn: no such month, no such day in February, a month that is no number, a lone year, and
  // an empty year.
  for (const char* bad : {"13-01-2024", "02-30-2024", "x-1-2024", "2024", "01-01-"})
    EXPECT_FALSE(ParseRequestDate(bad).ok()) << bad;
  EXPECT_TRUE(IsValidSessionId("abc123"));
  for (const char* bad : {"", ".", "../x", "a b", "abc;"})
    EXPECT_FALSE(IsValidSessionId(bad)) << bad;
  // A session's file is named by a report key, the session id, digits and .png. The number of
  // digits is not fixed, as the next name shows.
  EXPECT_TRUE(IsSessionFile("toppagesabc12345.png", "abc"));
  EXPECT_TRUE(IsSessionFile("toppagesabc123452.png", "abc"));
  EXPECT_TRUE(IsSessionFile("stoppagesabc7.png", "abc"));
  // The id "a" does occur inside "toppages", but letters follow it instead of digits, so finding
  // the id in the name is not enough.
  EXPECT_FALSE(IsSessionFile("toppages.htm", "a")) << "a saved page is no file of a session";
  EXPECT_FALSE(IsSessionFile("base.gif", "a"));
  EXPECT_FALSE(IsSessionFile("abc12.png", "abc")) << "the report key comes first";
}

TEST(RequestValues, UrlParameterQueryItems) {
  // After the page come pairs of column number and label, ended by -1: 2 with Colour selects
  // param2, 4 with Size selects param4.
  auto items = UrlParamQuery("Query=/shop/cart.asp,2,Colour,4,Size,-1,");
  ASSERT_TRUE(items.ok()) << items.status().ToString();
  EXPECT_EQ(*items,
            " filnames.filename,filnames.param2,filnames.param4 ; "
            "filnames.filename,filnames.param2,filnames.param4 ; "
            "filnames.filename == \"/shop/cart.asp\" ; Colour ; Size ; ");
  // A semicolon separates the parts of the result, so one inside a label or page name would shift
  // them. Column number 9 is refused too.
  for (const char* bad : {"", "Query=/a.asp,2,Colour;x,4,Size,-1,", "Query=/a.asp,9,C,4,S,-1,",
                          "Query=/a;b.asp,2,C,4,S,-1,"})
    EXPECT_EQ(UrlParamQuery(bad).status().code(), Code::kRefused) << bad;
}

TEST(MethodTable, EveryMethodListedAndUnbuiltOnesSaySo) {
  // The count is pinned, so adding or removing a table entry means changing it here.
  EXPECT_EQ(MethodTable().size(), 138u);
  // The lookup ignores case: other callers write this name as CreateSingleReportASP.
  const MethodInfo* m = FindMethod("createsinglereportasp");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->built);
  ASSERT_NE(FindMethod("SaveSite"), nullptr);
  EXPECT_FALSE(FindMethod("SaveSite")->built);
  // A request that passes a host-owned argument such as BaseFolder is refused, while SiteName is
  // the caller's to give.
  EXPECT_TRUE(IsHostOwned("BaseFolder"));
  EXPECT_TRUE(IsHostOwned("OutputAbsFolder"));
  EXPECT_FALSE(IsHostOwned("SiteName"));
}

}  // namespace
}  // namespace orv::object
