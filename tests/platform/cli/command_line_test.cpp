// The command-line convention as a program sees it: options and operands, --help, --version and
// wrong calls answered before the program does anything.
#include "platform/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orv::cli {
namespace {

// A 0 in place of the letter means that the option has no short form; the help text then leaves
// that column blank.
constexpr Option kOptions[] = {
    Flag("console", 'c', "print the log lines"),
    Valued("from", 0, "YYYYMMDD", "first day"),
    Valued("breakdown", 'b', "PROFILE", "one profile"),
};
// The usage has two lines on purpose: the help must indent the second to stand under the first.
constexpr Program kProgram{.name = "demo",
                           .usage = "demo [options] FILE\ndemo --other",
                           .summary = "Does a demo.",
                           .options = kOptions,
                           .details = "Exit status: 0."};

struct Call {
  Parsed parsed;
  std::string out, err;
};

// The words are taken by value because argv needs pointers to writable characters. The program
// name goes in before the pointers are collected, since inserting later would move the strings.
// The closing nullptr follows the convention of main and is not counted in argc.
Call ParseWords(std::vector<std::string> words) {
  words.insert(words.begin(), "demo");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  Call call{Parse(kProgram, static_cast<int>(words.size()), argv.data(), out, err), "", ""};
  call.out = out.str();
  call.err = err.str();
  return call;
}

TEST(CommandLineTest, OptionsAndOperandsInAnyOrder) {
  // The option --from is given twice: Value returns the last one, Values both in order. After "--"
  // nothing is an option any more, so --three becomes an operand.
  const Call call = ParseWords({"one", "--from", "20240101", "-c", "two", "--breakdown=Shop",
                                "--from=20240202", "--", "--three"});
  ASSERT_FALSE(call.parsed.exit_status) << call.err;
  const Arguments& a = call.parsed.arguments;
  EXPECT_TRUE(a.Has("console"));
  EXPECT_EQ(a.Value("from"), "20240202");
  EXPECT_EQ(a.Values("from"), (std::vector<std::string>{"20240101", "20240202"}));
  EXPECT_EQ(a.Value("breakdown"), "Shop");
  EXPECT_FALSE(a.Value("nosuch"));
  EXPECT_EQ(a.operands(), (std::vector<std::string>{"one", "two", "--three"}));
  EXPECT_EQ(call.out + call.err, "");
}

// Help and version go to standard output with status 0, wrong calls to standard error with status
// 2. With -h first, the unknown option after it is not complained about.
TEST(CommandLineTest, CallsAnsweredBeforeTheProgramRuns) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string out_part;  // "" : nothing on standard output
    std::string err_part;  // "" : nothing on standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: demo [options] FILE\n       demo --other\n", ""},
      {{"-h", "--bogus"}, 0, "Exit status: 0.", ""},
      {{"--version"}, 0, "demo (Orvanta) ", ""},
      {{"--bogus"},
       2,
       "",
       "demo: unknown option --bogus\nTry 'demo --help' for more information.\n"},
      {{"--bogus=1"}, 2, "", "demo: unknown option --bogus\n"},
      {{"-x"}, 2, "", "demo: unknown option -x\n"},
      {{"--from"}, 2, "", "demo: the option --from needs a value\n"},
      {{"-b"}, 2, "", "demo: the option -b needs a value\n"},
      {{"--console=yes"}, 2, "", "demo: the option --console takes no value\n"},
  };
  for (const Case& c : cases) {
    const Call call = ParseWords(c.words);
    SCOPED_TRACE(c.words.front());
    ASSERT_TRUE(call.parsed.exit_status);
    EXPECT_EQ(*call.parsed.exit_status, c.status);
    // An empty part must be tested separately: find("") succeeds on any text, so it would not
    // prove that the stream stayed empty.
    if (c.out_part.empty())
      EXPECT_EQ(call.out, "");
    else
      EXPECT_NE(call.out.find(c.out_part), std::string::npos) << call.out;
    if (c.err_part.empty())
      EXPECT_EQ(call.err, "");
    else
      EXPECT_NE(call.err.find(c.err_part), std::string::npos) << call.err;
  }
}

TEST(CommandLineTest, HelpNamesEveryOption) {
  const std::string help = HelpText(kProgram);
  // The leading blanks belong to the check: long names line up whether or not there is a short
  // letter.
  for (const char* line : {"  -c, --console", "      --from YYYYMMDD", "  -b, --breakdown PROFILE",
                           "  -h, --help", "      --version", "Does a demo.\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

TEST(CommandLineTest, ParsesAgainAfterAnEarlierParse) {
  // A parse that failed must leave no state behind for the next one in the same process.
  EXPECT_TRUE(ParseWords({"--bogus"}).parsed.exit_status);
  const Call call = ParseWords({"-c", "file"});
  ASSERT_FALSE(call.parsed.exit_status) << call.err;
  EXPECT_TRUE(call.parsed.arguments.Has("console"));
  EXPECT_EQ(call.parsed.arguments.operands(), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace orv::cli
