#pragma once
// The line loop of a log file split in two: the line reader (reading, the loop's own skips,
// parsing) and the line counter (filters, aggregators, progress, stop checks, the message pump).
//
// The reader tells a ParsedLineSink what it did, in file order. The direct sink does each thing at
// once on the same thread (the single-thread merge). LinePipeline runs the reader on a thread of
// its own and queues what it did in batches of parsed records; the engine's thread replays the
// batches in the same order, so the counter sees exactly the lines and the events of the direct
// run, in the same order, and every sum is the same.
//
// Threads: everything the counter does (the statistics connection, the registry, the message
// pump, the day log, the prompt) stays on the engine's thread. The reader's thread touches the
// log file, the parser and the split-log join only. A stop the counter sees reaches the reader
// through an atomic flag; the lines the reader had already handed over are still counted, so
// the resume position (the reader's) always matches the sums, as if the stop had come a little
// later.
//
// Memory: at most kMaxBatches batches of kBatchLines records exist; their strings keep their
// storage from one batch to the next, so a line allocates nothing once they have grown.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::merge {

// How the line loop of a file ended.
enum class ScanEnd : std::uint8_t {
  kEnd,        // end of file (or a NUL tail)
  kStopped,    // a stop: the engine was stopped, or the stop check asked for it
  kLineCap,    // the profile's line cap was reached with lines left
  kReadError,  // the file could not be read
  kCutShort,   // the prompt ended the file; the run is flagged as cut short
  kFtpLog,     // the file is an FTP service's log
  kOrvix,      // the prompt ended the file with "Orvix"
};

// What the reader's own checks of a parsed line found (the URL as the statistics key it, the
// profile's filters, the date and status), before the line is counted.
enum class LineVerdict : std::uint8_t {
  kFiltered,  // left out by the profile's filters
  kNoStatus,  // no date, or no status or date the statistics count
  kCounted,   // a line for the aggregators
  kError,     // a line with status 400..1000: the error statistics
};

// What the line reader hands on. Each call stands for what the single-thread loop does at that
// point.
class ParsedLineSink {
 public:
  virtual ~ParsedLineSink() = default;
  // The record the next line is parsed into (Reset by the reader).
  virtual TMyInfo& Slot() = 0;
  // A line was read (counted in the run's and the profile's line totals).
  virtual void LineRead() = 0;
  // The line in Slot() was parsed and checked: count it. `position` is the file offset just
  // after it.
  virtual void Line(std::int64_t position, LineVerdict verdict) = 0;
  // The progress point every ReportLine lines of the profile.
  virtual void Progress(std::int64_t lines_profile) = 0;
  // The stop check every ReportLine lines: false ends the file.
  virtual bool CheckStop() = 0;
  // The message-pump point after the stop check.
  virtual void ProcessMessages() = 0;
  // True once the engine is stopped: the reader ends the file.
  virtual bool Stopped() = 0;
};

// What the counter does for each thing the reader hands on (the engine's side).
class LineCounter {
 public:
  virtual ~LineCounter() = default;
  // The work on a checked line that needs the line and the run's settings alone, before it is
  // counted: it may run on a thread of its own (one at a time, lines in file order), while the
  // engine's thread counts earlier lines.
  virtual void PrepareLine(TMyInfo& info, LineVerdict verdict) = 0;
  virtual void CountRead(std::int64_t lines) = 0;
  virtual void CountLine(TMyInfo& info, LineVerdict verdict) = 0;
  virtual void ShowProgress(std::int64_t lines_profile) = 0;
  // True when the run asked to stop (the stop is recorded).
  virtual bool StopAsked() = 0;
  virtual void ProcessMessages() = 0;
  virtual bool Stopped() = 0;
};

// The single-thread sink: everything at once, on the reader's (= the engine's) thread.
class DirectLineSink final : public ParsedLineSink {
 public:
  explicit DirectLineSink(LineCounter& counter) : counter_(counter) {}
  TMyInfo& Slot() override { return info_; }
  void LineRead() override { counter_.CountRead(1); }
  void Line(std::int64_t position, LineVerdict verdict) override {
    (void)position;
    counter_.PrepareLine(info_, verdict);
    counter_.CountLine(info_, verdict);
  }
  void Progress(std::int64_t lines_profile) override { counter_.ShowProgress(lines_profile); }
  bool CheckStop() override { return !counter_.StopAsked(); }
  void ProcessMessages() override { counter_.ProcessMessages(); }
  bool Stopped() override { return counter_.Stopped(); }

 private:
  LineCounter& counter_;
  TMyInfo info_;
};

// The two- or three-thread line loop of one file. Run() starts `read_lines` (the reader's loop,
// given the sink to hand on to) on its own thread and replays what it hands on into `counter` on
// the calling thread until the reader ends; it returns the reader's ScanEnd. With a preparer,
// a third thread takes each batch from the reader first and runs the counter's PrepareLine on
// its lines (otherwise the calling thread does, right before it counts each line). An exception of
// the reader is thrown again by Run after the lines before it were counted; an exception of the
// counter stops the reader and is thrown again once the reader has ended.
//
// Prompt(): the reader's way of asking the engine's thread something (the unknown-format
// prompt): the lines before are counted first, and the reader waits for the answer.
class LinePipeline final : private ParsedLineSink {
 public:
  static constexpr std::size_t kBatchLines = 512;
  static constexpr std::size_t kMaxBatches = 8;

  explicit LinePipeline(bool preparer = false);
  ~LinePipeline() override;
  bool has_preparer() const noexcept { return preparer_; }
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  using ReadLines = std::function<ScanEnd(ParsedLineSink& sink)>;
  ScanEnd Run(const ReadLines& read_lines, LineCounter& counter);

  // Runs `ask` on the engine's thread in file order when called from the reader's thread
  // during Run; otherwise at once.
  int Prompt(const std::function<int()>& ask);

  // The file offset just after the last line handed to the counter (after Run threw: the line
  // whose counting failed).
  std::int64_t counted_position() const noexcept { return counted_position_; }

 private:
  // kRead carries only lines read (those after the last other event of the file).
  enum class EventKind : std::uint8_t { kLine, kProgress, kStopCheck, kMessages, kRead };
  struct Event {
    EventKind kind;
    LineVerdict verdict;      // kLine
    std::int64_t lines_read;  // lines read since the previous event, this one's included
    std::int64_t value;       // kLine: the position after the line; kProgress: lines_profile
  };
  struct Batch {
    std::vector<Event> events;
    std::vector<TMyInfo> infos;  // the records of the kLine events, in order
    std::size_t used_infos = 0;
  };
  struct Call {
    const std::function<int()>* ask = nullptr;
    int answer = 0;
    bool done = false;
  };

  // ParsedLineSink, on the reader's thread.
  TMyInfo& Slot() override;
  void LineRead() override { ++pending_read_; }
  void Line(std::int64_t position, LineVerdict verdict) override;
  void Progress(std::int64_t lines_profile) override;
  bool CheckStop() override;
  void ProcessMessages() override;
  bool Stopped() override { return stop_.load(std::memory_order_relaxed); }

  void Emit(EventKind kind, std::int64_t value = 0, LineVerdict verdict = LineVerdict::kCounted);
  void HandCurrent();                 // the batch being filled, to the counter
  std::unique_ptr<Batch> TakeFree();  // an empty batch; waits while every one is in use
  void ReaderThread(const ReadLines& read_lines);
  void PreparerThread(LineCounter& counter);
  // mutex_ held: everything the reader handed on before is ready to be counted.
  bool AllPrepared() const noexcept { return !preparer_ || (ready_.empty() && !preparing_); }
  // mutex_ held: the batches the engine's thread counts next.
  std::deque<std::unique_ptr<Batch>>& ToCount() noexcept { return preparer_ ? prepared_ : ready_; }
  void Recycle(std::unique_ptr<Batch> batch);  // mutex_ held
  void DropReady();                            // mutex_ held: every batch not yet counted
  // On the engine's thread: the events of one batch, in order (`prepare`: each line prepared
  // right before it is counted).
  void Replay(Batch& batch, LineCounter& counter, bool prepare);

  std::mutex mutex_;
  std::condition_variable changed_;
  const bool preparer_;
  std::deque<std::unique_ptr<Batch>> ready_;     // from the reader
  std::deque<std::unique_ptr<Batch>> prepared_;  // from the preparer (with one)
  bool preparing_ = false;                       // the preparer holds a batch
  bool preparer_done_ = false;
  std::exception_ptr preparer_error_;
  std::vector<std::unique_ptr<Batch>> free_;
  std::size_t batches_made_ = 0;
  bool reader_done_ = false;
  bool counter_gone_ = false;  // the counter failed: the reader must not wait for it
  Call* call_ = nullptr;       // a Prompt waiting for the engine's thread
  std::atomic<bool> stop_{false};
  std::thread::id reader_id_;
  std::int64_t counted_position_ = 0;  // the engine's thread

  // The reader's own state.
  std::unique_ptr<Batch> current_;
  std::int64_t pending_read_ = 0;
  ScanEnd end_ = ScanEnd::kEnd;
  std::exception_ptr reader_error_;
};

// The prompt that the parser holds: answered through the pipeline while one runs, so that the
// prompt always runs on the engine's thread.
class RelayedPrompt final : public UnknownDatePrompt {
 public:
  explicit RelayedPrompt(UnknownDatePrompt& prompt) : prompt_(prompt) {}
  void set_pipeline(LinePipeline* pipeline) noexcept { pipeline_ = pipeline; }
  int ShowUnknownFormat(const UnknownFormatQuestion& question) override;

 private:
  UnknownDatePrompt& prompt_;
  LinePipeline* pipeline_ = nullptr;
};

}  // namespace orv::merge
