// The line loop on several threads: each shape (reader and engine's thread; with the preparer;
// with the finisher; with both) hands every line to each stage once, in file order, a stage's
// work on a line after the stage before it; a prompt waits for every line before it; a failure of
// a stage stops the reader and is thrown by Run.

#include "mergemonitor/engine/line_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::merge {
namespace {

// Records what each stage did with each line (the line's number travels in Hits).
class RecordingCounter final : public LineCounter {
 public:
  void PrepareLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    info.Bytes = info.Hits;  // the preparer's mark, which the count step checks
    prepared.push_back(info.Hits);
  }
  void CountRead(std::int64_t lines) override { read += lines; }
  void CountLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    if (info.Bytes != info.Hits) ++out_of_step;
    info.PageViews = info.Hits;  // the count's mark, which the later stage checks
    counted.push_back(info.Hits);
    counted_lines.store(static_cast<std::int64_t>(counted.size()), std::memory_order_release);
  }
  void FinishLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    if (info.PageViews != info.Hits || info.Hits >= counted_lines.load(std::memory_order_acquire))
      ++out_of_step;
    if (info.Hits == fail_at) throw std::runtime_error("the later stage failed");
    finished.push_back(info.Hits);
    finished_lines.store(static_cast<std::int64_t>(finished.size()), std::memory_order_release);
  }
  void ShowProgress(std::int64_t lines_profile) override { progress.push_back(lines_profile); }
  bool StopAsked() override { return false; }
  void ProcessMessages() override {}
  bool Stopped() override { return false; }

  std::int64_t fail_at = -1;
  std::int64_t read = 0;
  std::vector<std::int64_t> prepared, counted, finished, progress;
  std::atomic<std::int64_t> counted_lines{0}, finished_lines{0};
  int out_of_step = 0;
};

// The reader's loop: `lines` lines numbered 0.., a progress point and a stop check every 100, the
// prompt at line `prompt_at`.
struct Reader {
  explicit Reader(std::int64_t n) : lines(n) {}
  std::int64_t lines;
  std::int64_t prompt_at = -1;
  LinePipeline* pipeline = nullptr;
  std::function<int()> ask;
  std::int64_t handed = 0;

  ScanEnd operator()(ParsedLineSink& sink) {
    for (std::int64_t i = 0; i < lines; ++i) {
      if (i % 100 == 99) {
        if (!sink.CheckStop()) return ScanEnd::kStopped;
        sink.ProcessMessages();
      }
      if (sink.Stopped()) return ScanEnd::kStopped;
      sink.LineRead();
      if (i % 100 == 0) sink.Progress(i);
      if (i == prompt_at) pipeline->Prompt(ask);
      TMyInfo& info = sink.Slot();
      info.Reset();
      info.Hits = i;
      sink.Line(i + 1, LineVerdict::kCounted);
      ++handed;
    }
    return ScanEnd::kEnd;
  }
};

std::vector<std::int64_t> Numbers(std::int64_t n) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(i);
  return out;
}

struct Shape {
  const char* name;
  bool preparer, finisher;
};
constexpr Shape kShapes[] = {{"reader and counter", false, false},
                             {"with the preparer", true, false},
                             {"with the finisher", false, true},
                             {"with both", true, true}};

TEST(LinePipeline, EachStageTakesEveryLineOnceInFileOrderAfterTheStageBeforeIt) {
  constexpr std::int64_t kLines = 20000;  // many batches, so the stages overlap
  constexpr std::int64_t kPromptAt = 12345;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    LinePipeline pipeline(shape.preparer, 0, shape.finisher);
    RecordingCounter counter;
    Reader reader(kLines);
    reader.prompt_at = kPromptAt;
    reader.pipeline = &pipeline;
    std::int64_t counted_at_prompt = -1, finished_at_prompt = -1;
    reader.ask = [&] {
      counted_at_prompt = counter.counted_lines.load();
      finished_at_prompt = counter.finished_lines.load();
      return 0;
    };
    EXPECT_EQ(pipeline.Run([&reader](ParsedLineSink& sink) { return reader(sink); }, counter),
              ScanEnd::kEnd);
    EXPECT_EQ(counter.out_of_step, 0);
    EXPECT_EQ(counter.read, kLines);
    EXPECT_EQ(counter.prepared, Numbers(kLines));
    EXPECT_EQ(counter.counted, Numbers(kLines));
    EXPECT_EQ(counter.finished, shape.finisher ? Numbers(kLines) : std::vector<std::int64_t>());
    EXPECT_EQ(counter.progress.size(), static_cast<std::size_t>(kLines / 100));
    // The prompt comes after every line before it went through every stage.
    EXPECT_EQ(counted_at_prompt, kPromptAt);
    EXPECT_EQ(finished_at_prompt, shape.finisher ? kPromptAt : 0);
    EXPECT_EQ(pipeline.counted_position(), kLines);
  }
}

TEST(LinePipeline, AFailureOfTheLaterStageStopsTheReaderAndRunThrowsIt) {
  constexpr std::int64_t kLines = 1000000;
  constexpr std::int64_t kFailAt = 3000;
  for (const bool preparer : {false, true}) {
    SCOPED_TRACE(preparer ? "with the preparer" : "without the preparer");
    LinePipeline pipeline(preparer, 0, true);
    RecordingCounter counter;
    counter.fail_at = kFailAt;
    Reader reader(kLines);
    EXPECT_THROW(pipeline.Run([&reader](ParsedLineSink& sink) { return reader(sink); }, counter),
                 std::runtime_error);
    EXPECT_EQ(counter.finished, Numbers(kFailAt));
    // The reader stopped within the batches that were under way, far before the end.
    EXPECT_LT(reader.handed, kFailAt + static_cast<std::int64_t>(4 * LinePipeline::kMaxBatches *
                                                                 LinePipeline::kBatchLines));
    // The same pipeline runs the next file from the start.
    counter.fail_at = -1;
    counter.finished.clear();
    counter.counted.clear();
    counter.counted_lines = 0;
    Reader next(700);
    EXPECT_EQ(pipeline.Run([&next](ParsedLineSink& sink) { return next(sink); }, counter),
              ScanEnd::kEnd);
    EXPECT_EQ(counter.finished, Numbers(700));
  }
}

}  // namespace
}  // namespace orv::merge
