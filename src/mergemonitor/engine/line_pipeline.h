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
// log file, the parser and the split-log join only; a parse worker its batch and its own copies
// of the parser and the line checks. A stop the counter sees reaches the reader
// through an atomic flag; the lines the reader had already handed over are still counted, so
// the resume position (the reader's) always matches the sums, as if the stop had come a little
// later.
//
// Memory: at most kMaxBatches (and two for each parse worker) batches of kBatchLines records exist;
// their strings keep their storage from one batch to the next, so a line allocates nothing once
// they have grown.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "mergemonitor/engine/line_checks.h"
#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_line.h"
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
  // True when the sink has parse workers: a line the parser reads apart (LineParser::ReadsApart)
  // may go to LineApart instead of being parsed on the reader's thread.
  virtual bool ParsesApart() const noexcept { return false; }
  // A line for a parse worker, with the file offset just after it: its text split there (with
  // the line's separator and quoting: LogReader::SplitterFor), parsed with a copy of `state`
  // (the parser and the checks as they stand now) and counted in file order, as Line would count
  // it. Its fields need not be split. `companions`: the line's referrer and agent from the
  // companion logs of a split log (LineParser::SetCompanionValues). False when the sink did not
  // take it (the caller parses it).
  struct Companions {
    std::string_view referer;
    std::string_view agent;
  };
  virtual bool LineApart(const LogLine& line, std::int64_t position,
                         const std::shared_ptr<const ApartLineState>& state,
                         const Companions& companions) {
    (void)line;
    (void)position;
    (void)state;
    (void)companions;
    return false;
  }
};

// What the counter does for each thing the reader hands on (the engine's side).
class LineCounter {
 public:
  virtual ~LineCounter() = default;
  // The work on a checked line that needs the line and the run's settings alone, before it is
  // counted: it may run on a thread of its own (one at a time, lines in file order), while the
  // engine's thread counts earlier lines.
  virtual void PrepareLine(TMyInfo& info, LineVerdict verdict) = 0;
  // The work on a prepared line, before it is counted, that keeps state of its own which
  // nothing CountLine does touches: it may run on a thread of its own after PrepareLine (one at a
  // time, lines in file order), while the engine's thread counts earlier lines. Only
  // LinePipeline's cataloguer calls it; otherwise CountLine does that work itself.
  virtual void CatalogueLine(TMyInfo& info, LineVerdict verdict) {
    (void)info;
    (void)verdict;
  }
  virtual void CountRead(std::int64_t lines) = 0;
  virtual void CountLine(TMyInfo& info, LineVerdict verdict) = 0;
  // A line CountLine will take a few lines later, on the same thread (a hint: changes nothing
  // that a line counts).
  virtual void LookAhead(const TMyInfo& info) noexcept { (void)info; }
  // Later stage `stage` (0..) of a line CountLine counted: the work that touches nothing
  // CountLine uses, run on the stage's own thread after the engine's thread and the stages
  // before let the line go (one at a time, lines in file order). Only LinePipeline's later
  // stages call it.
  virtual void FinishLine(int stage, TMyInfo& info, LineVerdict verdict) {
    (void)stage;
    (void)info;
    (void)verdict;
  }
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

// The line loop of one file on threads of its own. Run() starts `read_lines` (the reader's loop,
// given the sink to hand on to) on its own thread and replays what it hands on into `counter` on
// the calling thread until the reader ends; it returns the reader's ScanEnd. With a preparer,
// a third thread takes each batch from the reader first and runs the counter's PrepareLine on
// its lines (otherwise the calling thread does, right before it counts each line). With later
// stages, a chain of threads takes each batch after the calling thread counted it: the first
// runs the counter's FinishLine(0, ...) on its lines, then hands the batch to the second
// (FinishLine(1, ...)), and so on; Run returns once the last finished them all. An exception of
// the reader is thrown again by Run after the lines before it were counted; an exception of the
// counter (or the preparer, or a later stage) stops the reader and is thrown again once the
// reader has ended.
//
// With parse workers, the reader hands the lines its parser reads apart to them (LineApart): each
// batch goes to the first free worker, which parses and checks its lines with its own copy of the
// batch's parser state; the batches are taken back in file order before they are prepared and
// counted. The reader still reads, skips and counts every line in order (positions, the line
// cap, progress and stop points), and parses the lines that change its parser's state (headers,
// the first lines, split logs, cookies) itself.
//
// Prompt(): the reader's way of asking the engine's thread something (the unknown-format
// prompt): the lines before are counted and finished by every later stage first, and the reader
// waits for the answer.
class LinePipeline final : private ParsedLineSink {
 public:
  static constexpr std::size_t kBatchLines = 512;
  static constexpr std::size_t kMaxBatches = 8;  // and two more for each parse worker

  explicit LinePipeline(bool preparer = false, int parse_workers = 0, int later_stages = 0,
                        bool cataloguer = false);
  ~LinePipeline() override;
  bool has_preparer() const noexcept { return preparer_; }
  bool has_cataloguer() const noexcept { return cataloguer_; }
  int parse_workers() const noexcept { return parse_workers_; }
  int later_stages() const noexcept { return static_cast<int>(later_.size()); }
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
  // The parse workers' drops (bad dates, failures, lines left out) among the lines counted by
  // the last Run: the reader's parser adds them to its own.
  LineParser::Drops apart_drops() const noexcept { return apart_drops_; }

 private:
  // kRead carries only lines read (those after the last other event of the file); kNoRecord is
  // a line read apart whose parse gave no record (its record is passed over).
  enum class EventKind : std::uint8_t { kLine, kProgress, kStopCheck, kMessages, kRead, kNoRecord };
  struct Event {
    EventKind kind;
    LineVerdict verdict;      // kLine
    std::int64_t lines_read;  // lines read since the previous event, this one's included
    std::int64_t value;       // kLine: the position after the line; kProgress: lines_profile
  };
  // A line of the batch that a parse worker splits and parses: its text is copied into the
  // batch (the reader's block moves on).
  struct Apart {
    std::size_t event;   // its kLine event (kNoRecord when the parse gives no record)
    std::size_t info;    // its record
    std::uint32_t text;  // its text: offset in `texts`, size
    std::uint32_t size;
    std::uint32_t referer_size;  // its companion referrer and agent, after the text
    std::uint32_t agent_size;
    char separator;  // how it is split (LogReader::SplitterFor)
    bool quotes_open_fields_only;
  };
  struct Batch {
    std::vector<Event> events;
    std::vector<TMyInfo> infos;  // the records of the kLine events, in order
    std::size_t used_infos = 0;
    // Parse workers.
    std::vector<Apart> apart;
    std::string texts;
    std::shared_ptr<const ApartLineState> state;  // what its apart lines are parsed with
    LineParser::Drops drops;                      // of its apart lines
    bool parsed = true;                           // every apart line parsed
    bool in_work = false;                         // a worker holds it
  };
  struct Call {
    const std::function<int()>* ask = nullptr;
    int answer = 0;
    bool done = false;
  };
  // A condition that one thread (the parse workers: any of them) waits on, with how many wait on
  // it: a hand-off wakes a thread only when it sleeps there (mutex_ held for both).
  struct Signal {
    std::condition_variable cv;
    int waiting = 0;
    template <typename Ready>
    void Wait(std::unique_lock<std::mutex>& lock, Ready ready) {
      while (!ready()) {
        ++waiting;
        cv.wait(lock);
        --waiting;
      }
    }
  };
  // The threads a hand-off wakes, woken once the hand-off let mutex_ go (so that the woken
  // thread does not at once wait for the mutex). Declared before the lock it outlives.
  class Wakes {
   public:
    Wakes() = default;
    Wakes(const Wakes&) = delete;
    Wakes& operator=(const Wakes&) = delete;
    ~Wakes() { Send(); }
    // mutex_ held: `signal` is woken when a thread waits on it now.
    void Add(Signal& signal) {
      if (signal.waiting == 0) return;
      if (count_ == kMost) {
        signal.cv.notify_one();
        return;
      }
      signals_[count_++] = &signal;
    }
    // Wakes them now (before the caller waits itself, mutex_ held).
    void Send() {
      for (std::size_t i = 0; i < count_; ++i) signals_[i]->cv.notify_one();
      count_ = 0;
    }

   private:
    static constexpr std::size_t kMost = 4;
    Signal* signals_[kMost] = {};
    std::size_t count_ = 0;
  };

  // ParsedLineSink, on the reader's thread.
  TMyInfo& Slot() override;
  void LineRead() override { ++pending_read_; }
  void Line(std::int64_t position, LineVerdict verdict) override;
  void Progress(std::int64_t lines_profile) override;
  bool CheckStop() override;
  void ProcessMessages() override;
  bool Stopped() override { return stop_.load(std::memory_order_relaxed); }
  bool ParsesApart() const noexcept override { return parse_workers_ > 0; }
  bool LineApart(const LogLine& line, std::int64_t position,
                 const std::shared_ptr<const ApartLineState>& state,
                 const Companions& companions) override;

  void Emit(EventKind kind, std::int64_t value = 0, LineVerdict verdict = LineVerdict::kCounted);
  void HandCurrent();                 // the batch being filled, to the counter
  std::unique_ptr<Batch> TakeFree();  // an empty batch; waits while every one is in use
  void ReaderThread(const ReadLines& read_lines);
  void PreparerThread(LineCounter& counter);
  void CataloguerThread(LineCounter& counter);
  void ParseWorkerThread();
  // On a worker: the batch's apart lines, with the worker's own copy of their state.
  static void ParseApart(Batch& batch, ApartLineState& own, LogLine& line);
  // mutex_ held: the parsed batches at the head of in_order_, on to the next stage.
  void ReleaseParsed(Wakes& wakes);
  void LaterStageThread(std::size_t stage, LineCounter& counter);
  // What Stage::later names besides a later stage.
  static constexpr int kPrepares = -1;    // PrepareLine
  static constexpr int kCatalogues = -2;  // CatalogueLine
  // A stage of its own thread after the reader: the preparer, the cataloguer or a later stage.
  struct Stage {
    std::deque<std::unique_ptr<Batch>>& in;   // the batches it takes, in file order
    std::deque<std::unique_ptr<Batch>>* out;  // where they go next; null: back to the free list
    bool& busy;                               // it holds a batch
    std::exception_ptr& error;                // its failure
    std::function<bool()> in_ended;           // mutex_ held: nothing more comes into `in`
    Signal& wait_on;                          // where it waits for a batch
    Signal* wake_next;                        // where the next stage waits (with `out`)
    int later;  // kPrepares, kCatalogues, or else the later stage (FinishLine) it is
  };
  // Runs the stage's work on every line of each batch it takes, until the stage before it
  // ended or the counter failed. A failure is counted as one of the counter: the lines before
  // the batch stay counted.
  void RunStage(const Stage& stage, LineCounter& counter);
  // One thread of the later stages' chain.
  struct LaterStage {
    std::deque<std::unique_ptr<Batch>> in;  // counted (or finished by the stage before)
    bool busy = false;                      // it holds a batch
    bool done = false;                      // it ended: nothing more comes to the next one
    std::exception_ptr error;
    Signal wake;  // it waits here: a batch, the end, or a failure
  };
  // mutex_ held: every thread that may wait, for a failure or an end.
  void WakeAll();
  // mutex_ held: everything the reader handed on before is ready to be counted.
  bool AllPrepared() const noexcept {
    return in_order_.empty() && (!preparer_ || (ready_.empty() && !preparing_)) &&
           (!cataloguer_ || (prepared_.empty() && !cataloguing_));
  }
  // mutex_ held: everything counted is finished by every later stage.
  bool AllFinished() const noexcept {
    return std::all_of(later_.begin(), later_.end(),
                       [](const LaterStage& s) { return s.in.empty() && !s.busy; });
  }
  // mutex_ held: the batches the engine's thread counts next.
  std::deque<std::unique_ptr<Batch>>& ToCount() noexcept {
    return cataloguer_ ? catalogued_ : preparer_ ? prepared_ : ready_;
  }
  // mutex_ held: back to the free list (the reader is woken when it waits for one).
  void Recycle(std::unique_ptr<Batch> batch, Wakes& wakes);
  void DropReady();  // mutex_ held: every batch not yet counted
  // mutex_ held: a batch the engine's thread counted, on to the first later stage.
  void HandCounted(std::unique_ptr<Batch> batch, Wakes& wakes);
  // On the engine's thread: the events of one batch, in order (`prepare`: each line prepared
  // right before it is counted).
  void Replay(Batch& batch, LineCounter& counter, bool prepare);

  // One mutex for every queue; each thread waits on a signal of its own, and a hand-off wakes
  // only the thread that takes what it handed on, and only when that thread sleeps.
  std::mutex mutex_;
  Signal count_;      // the engine's thread: a batch to count, a prompt, or the end
  Signal prepare_;    // the preparer: a batch to prepare, or the end
  Signal free_;       // the reader: a free batch
  Signal answered_;   // the reader in a prompt: the answer
  Signal work_;       // the parse workers: a batch to parse, or the end
  Signal catalogue_;  // the cataloguer: a prepared batch, or the end
  const bool preparer_;
  const bool cataloguer_;
  const int parse_workers_;
  const std::size_t max_batches_;
  std::deque<std::unique_ptr<Batch>> in_order_;  // with workers: from the reader, in file order
  std::deque<Batch*> unparsed_;                  // those of in_order_ no worker took yet
  std::exception_ptr worker_error_;
  std::deque<std::unique_ptr<Batch>> ready_;     // from the reader (or the workers)
  std::deque<std::unique_ptr<Batch>> prepared_;  // from the preparer (with one)
  bool preparing_ = false;                       // the preparer holds a batch
  bool preparer_done_ = false;
  std::exception_ptr preparer_error_;
  std::deque<std::unique_ptr<Batch>> catalogued_;  // from the cataloguer (with one)
  bool cataloguing_ = false;                       // the cataloguer holds a batch
  bool cataloguer_done_ = false;
  std::exception_ptr cataloguer_error_;
  bool counting_done_ = false;     // the engine's thread counted everything: the later stages end
  std::vector<LaterStage> later_;  // the chain, in order (made once: its stages stay in place)
  std::vector<std::unique_ptr<Batch>> free_batches_;
  std::size_t batches_made_ = 0;
  bool reader_done_ = false;
  bool counter_gone_ = false;  // the counter failed: the reader must not wait for it
  Call* call_ = nullptr;       // a Prompt waiting for the engine's thread
  std::atomic<bool> stop_{false};
  std::thread::id reader_id_;
  std::int64_t counted_position_ = 0;  // the engine's thread
  LineParser::Drops apart_drops_;      // the engine's thread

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
  bool AnswersIgnoreUnasked() const noexcept override { return prompt_.AnswersIgnoreUnasked(); }

 private:
  UnknownDatePrompt& prompt_;
  LinePipeline* pipeline_ = nullptr;
};

}  // namespace orv::merge
