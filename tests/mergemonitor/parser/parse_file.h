#pragma once
// Test helpers: reads a whole log file the way the breakdown engine does and keeps every record.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"

namespace orv::merge::testing {

// The read block of the reader tests: ORV_TEST_BLOCK (bytes) when set, else the default.
inline LogReaderOptions TestReaderOptions() {
  LogReaderOptions options;
  if (const char* block = std::getenv("ORV_TEST_BLOCK")) {
    const long bytes = std::strtol(block, nullptr, 10);
    if (bytes > 0) options.block_bytes = static_cast<std::size_t>(bytes);
  }
  return options;
}

// The folder of real logs: ORV_REALDATA_DIR from the environment, else the build's definition.
inline std::string RealDataDir() {
  if (const char* dir = std::getenv("ORV_REALDATA_DIR")) return dir;
  return ORV_REALDATA_DIR;
}

inline std::string Fixture(const std::string& name) {
  return std::string(ORV_FIXTURES_DIR) + "/logs/" + name;
}

struct ParsedFile {
  bool opened = false;
  std::vector<TMyInfo> lines;
  std::vector<ParseResult> ends;  // results other than kLine / kNoLine
  int log_format = -1;
  std::int64_t bad_dates = 0;
  std::int64_t dropped = 0;
  std::int64_t failed = 0;
  std::int64_t position = 0;  // LinePosition after the last line
  char separator = ' ';
  std::string map_text;
  std::int64_t read_apart = 0;  // lines parsed by a copy (ParseOptions::apart)
};

struct ParseOptions {
  ParserSettings settings;
  TfrmCookie* cookies = nullptr;
  UnknownDatePrompt* prompt = nullptr;
  std::int64_t resume_offset = 0;
  std::string q_values;  // column map text of a resumed file
  // As the parse workers do: a line the parser reads apart (LineParser::ReadsApart) is parsed by
  // a copy of the parser made after the last line that the parser itself read.
  bool apart = false;
};

inline ParsedFile ParseFile(const std::string& path, const ParseOptions& opt = {}) {
  ParsedFile out;
  LineParser parser(opt.settings, opt.cookies, opt.prompt);
  LogReader reader(TestReaderOptions());
  if (!reader.OpenLog(path, opt.resume_offset).ok()) return out;
  out.opened = true;
  parser.BeginFile(path);
  if (!opt.q_values.empty()) parser.ResumeFile(opt.q_values);
  TMyInfo info;
  int line_idx = 0;
  std::optional<LineParser> copy;
  const auto drop_copy = [&] {
    if (copy) parser.AddDrops(copy->DropCounts());
    copy.reset();
  };
  for (;;) {
    const NextLineResult r = reader.NextLine();
    if (r == NextLineResult::kEnd || r == NextLineResult::kReadError) break;
    if (r == NextLineResult::kSkipped) continue;
    if (line_idx++ < 8) {
      drop_copy();
      parser.TestEarlySigns(reader.line());
    }
    info.Reset();
    ParseResult p = ParseResult::kNoLine;
    if (opt.apart && parser.ReadsApart(reader.line())) {
      if (!copy) copy.emplace(parser.ApartCopy());
      parser.CountLineReadApart();
      ++out.read_apart;
      // A worker's own line: split from the text the reader cleaned up.
      const LogLine& read = reader.line();
      LogLine line;
      line.separator = read.separator;
      line.quotes_open_fields_only = read.quotes_open_fields_only;
      line.text = read.text;
      LogReader::SplitterFor(read.separator, read.quotes_open_fields_only).Split(line.text, line);
      p = copy->ParseLine(line, info);
    } else {
      drop_copy();
      p = parser.ParseLine(reader.line(), info);
    }
    if (p == ParseResult::kLine) {
      out.lines.push_back(info);
    } else if (p != ParseResult::kNoLine) {
      out.ends.push_back(p);
      break;
    }
  }
  drop_copy();
  out.log_format = parser.LogFormat();
  out.bad_dates = parser.BadDateCount();
  out.dropped = parser.DroppedLineCount();
  out.failed = parser.FailedLineCount();
  out.position = reader.LinePosition();
  out.separator = reader.separator();
  out.map_text = ColumnMapText(parser.column_map());
  return out;
}

// A folder of this test alone (tests run in parallel processes, the block-64 run among them).
inline std::string TestDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = ::testing::TempDir() + "/orv_parser_" + std::to_string(::getpid()) + "_" +
                          (info != nullptr ? info->test_suite_name() : "x") + "_" +
                          (info != nullptr ? info->name() : "x");
  // The folders of this process go when it ends.
  struct Cleanup {
    std::vector<std::string> dirs;
    ~Cleanup() {
      std::error_code ec;
      for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Cleanup cleanup;
  if (std::filesystem::create_directories(dir)) cleanup.dirs.push_back(dir);
  return dir;
}

// Writes text to a fresh file in the test's folder and returns its path.
inline std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = TestDir() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

}  // namespace orv::merge::testing
