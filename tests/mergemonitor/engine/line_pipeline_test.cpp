// The line loop on several threads: each shape (reader and engine's thread; with the preparer,
// and the cataloguer behind it; with one later stage or a chain of them; with both) hands every
// line to each stage once, in
// file order, a stage's work on a line after the stage before it; a prompt waits for every line
// before it; whichever thread is the slowest, the others sleep and are woken for every batch; a
// failure of any stage stops the reader and is thrown by Run.

#include "mergemonitor/engine/line_pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orv::merge {
namespace {

// Records what each stage did with each line (the line's number travels in Hits; each later
// stage marks the line in a field of its own, which the next one checks).
class RecordingCounter final : public LineCounter {
 public:
  static constexpr std::size_t kMostLater = 4;
  // Which step dawdles now and then (so that the threads around it run dry and sleep).
  enum class Slow : std::uint8_t {
    kNone,
    kReader,
    kPrepare,
    kCatalogue,
    kCount,
    kFirstLater,
    kLastLater
  };
  Slow slow = Slow::kNone;
  int later_stages = 0;
  bool catalogues = false;  // the pipeline has a cataloguer: the count checks its mark
  static void Dawdle(std::int64_t line) {
    if (line % 200 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  void PrepareLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    if (slow == Slow::kPrepare) Dawdle(info.Hits);
    info.Bytes = info.Hits;  // the preparer's mark, which the count step checks
    prepared.push_back(info.Hits);
  }
  void CatalogueLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    if (slow == Slow::kCatalogue) Dawdle(info.Hits);
    if (info.Bytes != info.Hits) ++out_of_step;  // after the preparer
    info.Quantity = info.Hits;                   // the cataloguer's mark, which the count checks
    catalogued.push_back(info.Hits);
  }
  void CountRead(std::int64_t lines) override { read += lines; }
  void CountLine(TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    if (slow == Slow::kCount) Dawdle(info.Hits);
    if (info.Bytes != info.Hits) ++out_of_step;
    if (catalogues && info.Quantity != info.Hits) ++out_of_step;
    info.PageViews = info.Hits;  // the count's mark, which the later stage checks
    counted.push_back(info.Hits);
    counted_lines.store(static_cast<std::int64_t>(counted.size()), std::memory_order_release);
  }
  void FinishLine(int stage, TMyInfo& info, LineVerdict verdict) override {
    (void)verdict;
    const auto at = static_cast<std::size_t>(stage);
    // After the count, and after the stage before it (which marked the line and counted it).
    const std::int64_t before = stage == 0 ? info.PageViews : Mark(info, at - 1);
    const std::int64_t done_before =
        (stage == 0 ? counted_lines : finished_lines[at - 1]).load(std::memory_order_acquire);
    if (before != info.Hits || info.Hits >= done_before) ++out_of_step;
    if (stage == fail_stage && info.Hits == fail_at)
      throw std::runtime_error("a later stage failed");
    if ((slow == Slow::kFirstLater && stage == 0) ||
        (slow == Slow::kLastLater && stage == later_stages - 1))
      Dawdle(info.Hits);
    Mark(info, at) = info.Hits;
    finished[at].push_back(info.Hits);
    finished_lines[at].store(static_cast<std::int64_t>(finished[at].size()),
                             std::memory_order_release);
  }
  void ShowProgress(std::int64_t lines_profile) override { progress.push_back(lines_profile); }
  bool StopAsked() override { return false; }
  void ProcessMessages() override {}
  bool Stopped() override { return false; }

  static std::int64_t& Mark(TMyInfo& info, std::size_t stage) {
    std::int64_t* marks[] = {&info.Cost, &info.Revenue, &info.Clients, &info.Later.clients};
    return *marks[stage];
  }

  int fail_stage = 0;
  std::int64_t fail_at = -1;
  std::int64_t read = 0;
  std::vector<std::int64_t> prepared, catalogued, counted, progress;
  std::array<std::vector<std::int64_t>, kMostLater> finished;
  std::atomic<std::int64_t> counted_lines{0};
  std::array<std::atomic<std::int64_t>, kMostLater> finished_lines{};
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
  bool slow = false;

  ScanEnd operator()(ParsedLineSink& sink) {
    for (std::int64_t i = 0; i < lines; ++i) {
      if (slow) RecordingCounter::Dawdle(i);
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
  bool preparer;
  int later_stages;
  bool cataloguer = false;  // asked for: the pipeline has one behind a preparer only
};
constexpr Shape kShapes[] = {
    {"reader and counter", false, 0},
    {"with the preparer", true, 0},
    {"with a later stage", false, 1},
    {"with both", true, 1},
    {"with a chain of two later stages", false, 2},
    {"with the preparer and a chain of four later stages", true, 4},
    {"with the preparer and the cataloguer", true, 0, true},
    {"with the preparer, the cataloguer and a chain of four later stages", true, 4, true},
    {"the cataloguer asked for without the preparer", false, 1, true}};

TEST(LinePipeline, EachStageTakesEveryLineOnceInFileOrderAfterTheStageBeforeIt) {
  constexpr std::int64_t kLines = 20000;  // many batches, so the stages overlap
  constexpr std::int64_t kPromptAt = 12345;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    LinePipeline pipeline(shape.preparer, 0, shape.later_stages, shape.cataloguer);
    EXPECT_EQ(pipeline.later_stages(), shape.later_stages);
    const bool catalogues = shape.preparer && shape.cataloguer;
    EXPECT_EQ(pipeline.has_cataloguer(), catalogues);
    RecordingCounter counter;
    counter.catalogues = catalogues;
    Reader reader(kLines);
    reader.prompt_at = kPromptAt;
    reader.pipeline = &pipeline;
    std::int64_t counted_at_prompt = -1;
    std::array<std::int64_t, RecordingCounter::kMostLater> finished_at_prompt{};
    reader.ask = [&] {
      counted_at_prompt = counter.counted_lines.load();
      for (std::size_t i = 0; i < RecordingCounter::kMostLater; ++i)
        finished_at_prompt[i] = counter.finished_lines[i].load();
      return 0;
    };
    EXPECT_EQ(pipeline.Run([&reader](ParsedLineSink& sink) { return reader(sink); }, counter),
              ScanEnd::kEnd);
    EXPECT_EQ(counter.out_of_step, 0);
    EXPECT_EQ(counter.read, kLines);
    EXPECT_EQ(counter.prepared, Numbers(kLines));
    EXPECT_EQ(counter.catalogued, catalogues ? Numbers(kLines) : std::vector<std::int64_t>());
    EXPECT_EQ(counter.counted, Numbers(kLines));
    EXPECT_EQ(counter.progress.size(), static_cast<std::size_t>(kLines / 100));
    // The prompt comes after every line before it went through every stage.
    EXPECT_EQ(counted_at_prompt, kPromptAt);
    for (std::size_t i = 0; i < RecordingCounter::kMostLater; ++i) {
      SCOPED_TRACE("later stage " + std::to_string(i));
      const bool runs = static_cast<int>(i) < shape.later_stages;
      EXPECT_EQ(counter.finished[i], runs ? Numbers(kLines) : std::vector<std::int64_t>());
      EXPECT_EQ(finished_at_prompt[i], runs ? kPromptAt : 0);
    }
    EXPECT_EQ(pipeline.counted_position(), kLines);
  }
}

TEST(LinePipeline, WhicheverThreadIsSlowestTheOthersWaitForItAndEveryLineGetsThrough) {
  // A thread woken only when the thread before it finds it asleep: a hand-off that missed the
  // moment it fell asleep would leave the run hanging here, or a line behind.
  constexpr std::int64_t kLines = 12000;
  constexpr std::int64_t kPromptAt = 7777;
  using Slow = RecordingCounter::Slow;
  const struct {
    const char* name;
    Slow slow;
  } sides[] = {{"the reader", Slow::kReader},
               {"the preparer", Slow::kPrepare},
               {"the cataloguer", Slow::kCatalogue},
               {"the engine's thread", Slow::kCount},
               {"the first later stage", Slow::kFirstLater},
               {"the last later stage", Slow::kLastLater}};
  for (const Shape& shape : kShapes) {
    for (const auto& side : sides) {
      const bool catalogues = shape.preparer && shape.cataloguer;
      if (side.slow == Slow::kPrepare && !shape.preparer) continue;
      if (side.slow == Slow::kCatalogue && !catalogues) continue;
      if ((side.slow == Slow::kFirstLater || side.slow == Slow::kLastLater) &&
          shape.later_stages == 0)
        continue;
      SCOPED_TRACE(std::string(shape.name) + ", the slowest: " + side.name);
      LinePipeline pipeline(shape.preparer, 0, shape.later_stages, shape.cataloguer);
      RecordingCounter counter;
      counter.catalogues = catalogues;
      counter.slow = side.slow;
      counter.later_stages = shape.later_stages;
      Reader reader(kLines);
      reader.slow = side.slow == Slow::kReader;
      reader.prompt_at = kPromptAt;
      reader.pipeline = &pipeline;
      std::int64_t counted_at_prompt = -1;
      std::int64_t finished_at_prompt = -1;
      reader.ask = [&] {
        counted_at_prompt = counter.counted_lines.load();
        if (shape.later_stages > 0)
          finished_at_prompt =
              counter.finished_lines[static_cast<std::size_t>(shape.later_stages - 1)].load();
        return 0;
      };
      EXPECT_EQ(pipeline.Run([&reader](ParsedLineSink& sink) { return reader(sink); }, counter),
                ScanEnd::kEnd);
      EXPECT_EQ(counter.out_of_step, 0);
      if (catalogues) {
        EXPECT_EQ(counter.catalogued, Numbers(kLines));
      }
      EXPECT_EQ(counter.counted, Numbers(kLines));
      EXPECT_EQ(counted_at_prompt, kPromptAt);
      if (shape.later_stages > 0) {
        EXPECT_EQ(finished_at_prompt, kPromptAt);
        for (int i = 0; i < shape.later_stages; ++i)
          EXPECT_EQ(counter.finished[static_cast<std::size_t>(i)], Numbers(kLines)) << i;
      }
    }
  }
}

TEST(LinePipeline, AFailureOfALaterStageStopsTheReaderAndRunThrowsIt) {
  constexpr std::int64_t kLines = 1000000;
  constexpr std::int64_t kFailAt = 3000;
  struct Failing {
    const char* name;
    bool preparer;
    int later_stages;
    int failing_stage;
    bool cataloguer = false;
  };
  const Failing cases[] = {
      {"the one later stage", false, 1, 0},
      {"the one later stage, with the preparer", true, 1, 0},
      {"the first of a chain of three", false, 3, 0},
      {"the middle of a chain of three", true, 3, 1},
      {"the last of a chain of three", false, 3, 2},
      {"the first of a chain of two, with the preparer and the cataloguer", true, 2, 0, true}};
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    LinePipeline pipeline(c.preparer, 0, c.later_stages, c.cataloguer);
    RecordingCounter counter;
    counter.catalogues = c.cataloguer;
    counter.fail_stage = c.failing_stage;
    counter.fail_at = kFailAt;
    Reader reader(kLines);
    EXPECT_THROW(pipeline.Run([&reader](ParsedLineSink& sink) { return reader(sink); }, counter),
                 std::runtime_error);
    const auto failing = static_cast<std::size_t>(c.failing_stage);
    EXPECT_EQ(counter.finished[failing], Numbers(kFailAt));
    // The stages after it got no line it did not finish; those before it went on at most to the
    // batches under way.
    for (std::size_t i = failing + 1; i < RecordingCounter::kMostLater; ++i)
      EXPECT_LE(counter.finished[i].size(), static_cast<std::size_t>(kFailAt)) << i;
    // The reader stopped within the batches that were under way, far before the end.
    EXPECT_LT(reader.handed, kFailAt + static_cast<std::int64_t>(4 * LinePipeline::kMaxBatches *
                                                                 LinePipeline::kBatchLines));
    // The same pipeline runs the next file from the start.
    counter.fail_at = -1;
    counter.counted.clear();
    counter.counted_lines = 0;
    for (std::size_t i = 0; i < RecordingCounter::kMostLater; ++i) {
      counter.finished[i].clear();
      counter.finished_lines[i] = 0;
    }
    Reader next(700);
    EXPECT_EQ(pipeline.Run([&next](ParsedLineSink& sink) { return next(sink); }, counter),
              ScanEnd::kEnd);
    for (int i = 0; i < c.later_stages; ++i)
      EXPECT_EQ(counter.finished[static_cast<std::size_t>(i)], Numbers(700)) << i;
  }
}

}  // namespace
}  // namespace orv::merge
