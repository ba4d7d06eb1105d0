// The per-line path allocates nothing: after one pass has grown the record's strings, reading,
// splitting and parsing a whole file again makes no heap allocation. This binary replaces the
// global operator new with a counting one.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"
#include "mergemonitor/parser/parse_file.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orv::merge {
namespace {

struct Pass {
  long allocations = 0;
  int lines = 0;
};

Pass ParseOnce(const std::string& path, LineParser& parser, LogReader& reader, TMyInfo& info) {
  Pass pass;
  EXPECT_TRUE(reader.OpenLog(path, 0).ok());
  parser.BeginFile(path);
  const long before = g_allocations.load();
  int line_idx = 0;
  for (;;) {
    const NextLineResult r = reader.NextLine();
    if (r == NextLineResult::kEnd || r == NextLineResult::kReadError) break;
    if (r == NextLineResult::kSkipped) continue;
    if (line_idx++ < 8) parser.TestEarlySigns(reader.line());
    info.Reset();
    if (parser.ParseLine(reader.line(), info) == ParseResult::kLine) ++pass.lines;
  }
  pass.allocations = g_allocations.load() - before;
  return pass;
}

TEST(HotPath, NoAllocationPerLineOnceWarm) {
  const std::string files[] = {"ncsa_combined.log", "iis_w3c.log", "isa_native.log", "capture.log"};
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    // Many copies of the sample's lines, so every line is met again after the first pass.
    std::string text;
    std::ifstream in(testing::Fixture(name), std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    for (int i = 0; i < 500; ++i) text += sample;
    const std::string path = testing::WriteTemp(name, text);

    ParserSettings settings;
    settings.def_page = "index.html";
    settings.download_extensions = ".exe.zip.";
    LineParser parser(settings, nullptr, nullptr);
    LogReaderOptions options;
    options.block_bytes = 4096;  // many block refills
    LogReader reader(options);
    TMyInfo info;
    const Pass warm = ParseOnce(path, parser, reader, info);
    ASSERT_GT(warm.lines, 0);
    EXPECT_GT(warm.allocations, 0);  // the counter counts: the fresh record's strings grew
    const Pass again = ParseOnce(path, parser, reader, info);
    EXPECT_EQ(again.lines, warm.lines);
    EXPECT_EQ(again.allocations, 0);
  }
}

}  // namespace
}  // namespace orv::merge
