// Fuzz entry point of the line reader and parser: a log file read through LogReader and parsed by
// LineParser as the breakdown engine does, under settings and a resumed format chosen by the input.
// Built as a replay program (the default, with g++): it runs every file of the folders and files
// named on its command line, so the corpus in tests/fixtures/fuzz/logs runs in every build. With
// clang, build with -DORV_LIBFUZZER -fsanitize=fuzzer to fuzz for real.
//
// Input: byte 0 chooses the settings, byte 1 the read block and the resumed format (0: detected
// from the lines), the rest is the log file.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"
#include "mergemonitor/parser/tfrmcookie.h"

namespace {

namespace fs = std::filesystem;
using namespace orv::merge;

fs::path FuzzDir() {
  return fs::temp_directory_path() / ("parser_fuzz_" + std::to_string(::getpid()));
}

// Column map texts of a resumed file, one per format code, as a first pass stores them.
constexpr std::array<std::string_view, 12> kResumedMaps = {
    "00030300020404300506083007303030303030",  // common or combined
    "01033006013013301009303030303030303030",  // comma-separated
    "02010002080304300509103011303030303030",  // W3C
    "04033002013013301014153030303030300630",  // native comma with W3SVC
    "06000001303006301012093002303030303030",  // tab-separated
    "10020200010304300507063008303030303030",  // quoted CSV
    "11010008300304051011093030303030303030",  // date and time first
    "19050400013018302113300930302030143030",  // proxy comma log
    "24000002020506300304303030300330303030",  // proxy cache log, seconds with a fraction
    "25000002070506300304303030300330303030",  // proxy cache log, whole seconds
    "26030005303008300730303030303030303030",  // angle-bracket capture log
    "40010002080304300509103011300730303030",  // media server log with packet counts
};

constexpr std::array<std::string_view, 5> kDateFormats = {"Auto-detect", "YMD", "DMY", "MDY",
                                                          "YDM"};

ParserSettings SettingsFor(std::uint8_t choice) {
  ParserSettings s;
  s.date_format = std::string(kDateFormats[choice % kDateFormats.size()]);
  s.def_page = "index.html";
  s.download_extensions = ".exe.zip.pdf.";
  s.keep_all_queries = (choice & 0x08) != 0;
  s.uses_cookies = (choice & 0x10) != 0;
  s.count_by_hour_only = (choice & 0x20) != 0;
  s.unique_date_times = (choice & 0x40) != 0;
  if ((choice & 0x80) != 0) {
    s.time_zone_hours = -5;
    s.keep_query_pages = {"SEARCH.ASP"};
    s.log_fil_flds = "030006011330100930303030";
  }
  return s;
}

void Run(std::string_view input) {
  if (input.size() < 2) return;
  const auto choice = static_cast<std::uint8_t>(input[0]);
  const auto layout = static_cast<std::uint8_t>(input[1]);
  const std::string path = (FuzzDir() / "access.log").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data() + 2, static_cast<std::streamsize>(input.size() - 2));
  }
  TfrmCookie cookies;
  FixedAnswerPrompt prompt((layout & 0x80) != 0 ? kAnswerAll : kAnswerIgnore);
  LineParser parser(SettingsFor(choice), &cookies, &prompt);
  LogReaderOptions options;
  options.block_bytes = (layout & 0x40) != 0 ? 16 : 4096;
  LogReader reader(options);
  if (!reader.OpenLog(path, 0).ok()) return;
  parser.BeginFile(path);
  const unsigned resumed = layout & 0x3f;
  if (resumed > 0) parser.ResumeFile(kResumedMaps[(resumed - 1) % kResumedMaps.size()]);
  TMyInfo info;
  int line_idx = 0;
  for (;;) {
    const NextLineResult r = reader.NextLine();
    if (r == NextLineResult::kEnd || r == NextLineResult::kReadError) break;
    if (r == NextLineResult::kSkipped) continue;
    if (line_idx++ < 8) parser.TestEarlySigns(reader.line());
    info.Reset();
    const ParseResult p = parser.ParseLine(reader.line(), info);
    if (p == ParseResult::kLine) {
      // What the aggregators read of every record: a bad view or an unset text shows here.
      if (info.URL.empty() || info.FileType.empty()) std::abort();
    } else if (p != ParseResult::kNoLine) {
      break;
    }
  }
  // The stored column map text (kept for a recognised format) reads back to the same map.
  if (parser.LogFormat() == -1) return;
  const std::string text = ColumnMapText(parser.column_map());
  ColumnMap back;
  SetColumnMap(back, text);
  if (ColumnMapText(back) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool dir_made = [] {
    std::error_code ec;
    fs::create_directories(FuzzDir(), ec);
    return !ec;
  }();
  if (!dir_made) std::abort();
  Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

#ifndef ORV_LIBFUZZER
int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<fs::path> inputs;
    if (fs::is_directory(argv[i])) {
      for (const auto& entry : fs::directory_iterator(argv[i]))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(argv[i]);
    }
    for (const fs::path& p : inputs) {
      std::ifstream in(p, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++files;
    }
  }
  std::error_code ec;
  fs::remove_all(FuzzDir(), ec);
  std::printf("%d passed, 0 failed\n", files);
  return files > 0 ? 0 : 1;
}
#endif
