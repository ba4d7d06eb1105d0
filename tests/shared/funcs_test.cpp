#include "shared/funcs.h"

#include <gtest/gtest.h>

namespace orv::shared {
namespace {

TEST(FuncsTest, IpToNumber) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"10.0.0.1", 167772161}, {"255.255.255.255", 4294967295LL},
      {"1.2.3.4", 16909060},   {"256.1.1.1", 0},
      {"1.a.1.1", 0},          {"1.2.3.4.5", 16909060},
      {"10.0", 167772160},     {"", 0},
      {" 1.2.3.4", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(IpToNumber(text), number) << text;
}

TEST(FuncsTest, NumbersFromText) {
  EXPECT_EQ(StrToIntSafe("12"), 12);
  EXPECT_EQ(StrToIntSafe("  -7"), -7);
  EXPECT_EQ(StrToIntSafe("12 "), 0);
  EXPECT_EQ(StrToIntSafe("x"), 0);
  EXPECT_EQ(StrToIntSafe("99999999999"), 0);
  EXPECT_EQ(StrToInt64Safe("99999999999"), 99999999999LL);
  EXPECT_EQ(StrToInt64Safe("99999999999999999999"), 0);
  EXPECT_EQ(StrToFloatSafe(" 1.5 "), 1.5);
  EXPECT_EQ(StrToFloatSafe("-"), 0);
  EXPECT_EQ(StrToFloatSafe(""), 0);
  EXPECT_EQ(StrToFloatSafe("1,5"), 0) << "the decimal separator is always \".\"";
  EXPECT_EQ(StrToFloatSafe("inf"), 0);
  EXPECT_EQ(StrToFloatSafe("-2.5e2"), -250);
}

TEST(FuncsTest, UrlAndPathPieces) {
  struct Case {
    const char* input;
    const char* dir;
    const char* name;
    const char* host;
  };
  const Case cases[] = {
      {"file.htm", "/", "file.htm", "file.htm"},
      {"/dir/file.htm", "/dir", "file.htm", "/dir/file.htm"},
      {"a\\b\\c.txt", "a\\b", "c.txt", "a\\b\\c.txt"},
      {"/file", "/", "file", "/file"},
      {"http://www.example.com/a/b.htm", "http://www.example.com/a", "b.htm", "www.example.com"},
      {"https://host.org", "https:/", "host.org", "host.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ExtractUrlDir(c.input), c.dir);
    EXPECT_EQ(ExtractUrlName(c.input), c.name);
    EXPECT_EQ(ExtractUrlHost(c.input), c.host);
  }
  EXPECT_EQ(ExtractUrlName(std::string(300, 'n')).size(), 200u);
  EXPECT_EQ(StripFileExt("ex240101.log"), "ex240101");
  EXPECT_EQ(StripFileExt("a.b.log"), "a.b");
  EXPECT_EQ(StripFileExt("dir.x/file"), "dir.x/file");
  EXPECT_EQ(AddTrailingSlash(" a "), "a/");
  EXPECT_EQ(AddTrailingSlash("a/"), "a/");
  EXPECT_EQ(AddTrailingSlash(""), "");
  EXPECT_EQ(AddTrailingBackslash("c:\\logs"), "c:\\logs\\");
}

TEST(FuncsTest, SmallTextHelpers) {
  EXPECT_EQ(RemoveSpaces(" a b  c "), "abc");
  EXPECT_EQ(RemoveSpacesAndSlashes(" 2024/01/02 "), "20240102");
  EXPECT_EQ(PadLeftSpaces("42", 5), "   42");
  EXPECT_EQ(PadLeftSpaces("123456", 5), "123456");
  EXPECT_TRUE(IsDigitsAndDots(""));
  EXPECT_TRUE(IsDigitsAndDots("10.0 .1"));
  EXPECT_FALSE(IsDigitsAndDots("10.0.0.a"));
  EXPECT_EQ(CharPos('b', "abc"), 2);
  EXPECT_EQ(CharPos('z', "abc"), 0);
  EXPECT_EQ(TrimOrDefault("  ", "dflt"), "dflt");
  EXPECT_EQ(TrimOrDefault(" v ", "dflt"), "v");
  const char* text = "a=1\r\nuser=bob smith\r\nz=2";
  EXPECT_EQ(ExtractKeyValue(" user ", text), "bob smith");
  EXPECT_EQ(ExtractKeyValue("z", text), "2");
  EXPECT_EQ(ExtractKeyValue("missing", text), "missing");
  EXPECT_TRUE(IsMergeRunType(23));
  EXPECT_TRUE(IsMergeRunType(56));
  EXPECT_FALSE(IsMergeRunType(1));
}

TEST(FuncsTest, BlendColorRoundsEachChannel) {
  EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF, 2, 1), 0x808080u);  // 127.5 rounds to the even 128
  EXPECT_EQ(BlendColor(0x000000, 0x0000FF, 4, 1), 0x000040u);  // 63.75
  EXPECT_EQ(BlendColor(0x102030, 0x405060, 3, 3), 0x405060u);
  EXPECT_EQ(BlendColor(0x102030, 0x405060, 0, 1), 0x102030u);
}

TEST(FuncsTest, XorUnscrambleUndoesItself) {
  const std::string key = "k3y";
  const std::string plain = "ftp-password";
  const std::string scrambled = XorUnscrambleText(plain, key);
  EXPECT_NE(scrambled, plain);
  EXPECT_EQ(XorUnscrambleText(scrambled, key), plain);
  EXPECT_EQ(XorUnscrambleText(XorUnscrambleText("abc", key) + "\x01\x01\x01junk", key), "abc");
  EXPECT_EQ(XorUnscrambleText("y", key), "y") << "a character equal to its key character stays";
  EXPECT_EQ(XorUnscrambleText("abc", ""), "abc");
}

}  // namespace
}  // namespace orv::shared
