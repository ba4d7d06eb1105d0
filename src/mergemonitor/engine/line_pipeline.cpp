/*
 * Moves the lines of a log in batches from a reader thread to the thread that called Run, which
 * counts them in file order. On the way a batch may pass parse workers, a preparer and a
 * cataloguer, and after counting a chain of later stages, before it returns to a pool for reuse.
 * One mutex guards the queues and the flags; the work on a batch is done outside it. A failure in
 * counting, parsing or a stage sets counter_gone_, which empties the queues and frees the waiting
 * threads, and Run rethrows after joining them all.
 */
#include "mergemonitor/engine/line_pipeline.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "mergemonitor/parser/field_splitter.h"
#include "mergemonitor/parser/log_reader.h"

namespace orv::merge {

namespace {

// The records of a batch were filled on other threads (the reader, the parse workers, the
// preparer), so the counting steps would wait on the memory of each field they read first. The
// records a few lines ahead, and then their longer texts, are asked into this core's cache
// while the line before them is counted.
constexpr std::size_t kRecordAhead = 12;
// Smaller than kRecordAhead because PrefetchTexts reads the text pointers out of the record, which
// should be in the cache by then.
constexpr std::size_t kTextsAhead = 2;
// The counter looks at each line this many lines before it counts it (LineCounter::LookAhead).
constexpr std::size_t kCountAhead = 8;

// Steps through the record in 64 bytes, the usual size of a cache line, so that a record of
// several lines is fetched whole.
void PrefetchRecord(const TMyInfo& info) {
  const char* p = reinterpret_cast<const char*>(&info);
  for (std::size_t at = 0; at < sizeof(TMyInfo); at += 64) __builtin_prefetch(p + at);
}

void PrefetchTexts(const TMyInfo& info) {
  __builtin_prefetch(info.URL.data());
  __builtin_prefetch(info.Referer.data());
  __builtin_prefetch(info.QueryParams.data());
}

}  // namespace

// The cataloguer takes its batches from the preparer's output, so it is dropped when there is no
// preparer. The limit on batches grows with the threads that can hold one: 3 workers, 2 later
// stages and a cataloguer add 6 + 2 + 1 = 9 to kMaxBatches.
LinePipeline::LinePipeline(bool preparer, int parse_workers, int later_stages, bool cataloguer)
    : preparer_(preparer),
      cataloguer_(preparer && cataloguer),
      parse_workers_(std::max(0, parse_workers)),
      max_batches_(kMaxBatches + 2 * static_cast<std::size_t>(parse_workers_) +
                   static_cast<std::size_t>(std::max(0, later_stages)) + (cataloguer_ ? 1 : 0)),
      later_(static_cast<std::size_t>(std::max(0, later_stages))) {}
LinePipeline::~LinePipeline() = default;

// Counts on the calling thread and returns once all the threads it started have ended. The state
// of an earlier run is reset first, while no other thread is running.
ScanEnd LinePipeline::Run(const ReadLines& read_lines, LineCounter& counter) {
  {
    const std::lock_guard lock(mutex_);
    reader_done_ = false;
    counter_gone_ = false;
    call_ = nullptr;
    preparing_ = false;
    // A stage that is not in use counts as finished from the start; otherwise the test for the end
    // below would never hold.
    preparer_done_ = !preparer_;
    cataloguing_ = false;
    cataloguer_done_ = !cataloguer_;
    counting_done_ = false;
    for (LaterStage& stage : later_) {
      stage.busy = false;
      stage.done = false;
      stage.error = nullptr;
    }
  }
  preparer_error_ = nullptr;
  cataloguer_error_ = nullptr;
  worker_error_ = nullptr;
  apart_drops_ = {};
  stop_.store(counter.Stopped(), std::memory_order_relaxed);
  end_ = ScanEnd::kEnd;
  reader_error_ = nullptr;
  pending_read_ = 0;
  counted_position_ = 0;

  std::thread reader([this, &read_lines] { ReaderThread(read_lines); });
  std::thread preparer;
  if (preparer_) preparer = std::thread([this, &counter] { PreparerThread(counter); });
  std::thread cataloguer;
  if (cataloguer_) cataloguer = std::thread([this, &counter] { CataloguerThread(counter); });
  std::vector<std::thread> workers;
  for (int i = 0; i < parse_workers_; ++i) workers.emplace_back([this] { ParseWorkerThread(); });
  std::vector<std::thread> later;
  for (std::size_t i = 0; i < later_.size(); ++i)
    later.emplace_back([this, i, &counter] { LaterStageThread(i, counter); });
  std::exception_ptr counter_error;
  try {
    // The batch counted last goes on in the same hold of the mutex that takes the next one.
    std::unique_ptr<Batch> counted;
    while (true) {
      std::unique_ptr<Batch> batch;
      Call* call = nullptr;
      {
        // Declared before the lock, so it is destroyed after the mutex is released, and the woken
        // threads need not wait for this one to let go.
        Wakes wakes;
        std::unique_lock lock(mutex_);
        if (counted) HandCounted(std::move(counted), wakes);
        const auto ended = [this] {
          return reader_done_ && preparer_done_ && cataloguer_done_ && AllPrepared();
        };
        // A question waits until the stages are done with the lines before it, so that it is asked
        // in the state a single-threaded run would have reached.
        const auto answerable = [this] {
          return call_ != nullptr && AllPrepared() && AllFinished();
        };
        const auto ready = [&] { return !ToCount().empty() || answerable() || ended(); };
        if (!ready()) {
          // Sent before sleeping: the threads to be woken may be the ones that have to produce
          // what this thread waits for.
          wakes.Send();
          count_.Wait(lock, ready);
        }
        // Batches go before a question, and the loop ends only when neither is left.
        if (!ToCount().empty()) {
          batch = std::move(ToCount().front());
          ToCount().pop_front();
        } else if (answerable()) {
          call = call_;
        } else {
          break;  // the reader ended and everything it handed on was counted
        }
      }
      if (batch) {
        // Without a preparer thread, the preparation of a line is done here, right before it is
        // counted.
        Replay(*batch, counter, !preparer_);
        counted = std::move(batch);
        continue;
      }
      // Every batch before the question was handed on before it: they are counted.
      const int answer = (*call->ask)();
      Wakes wakes;
      const std::lock_guard lock(mutex_);
      call->answer = answer;
      call->done = true;
      call_ = nullptr;
      wakes.Add(answered_);
    }
  } catch (...) {
    // Kept rather than passed on at once: destroying a thread that is not joined would end the
    // program. counter_gone_ lets a reader that waits for a free batch or an answer go on, and
    // stop_ tells it to finish.
    counter_error = std::current_exception();
    stop_.store(true, std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    counter_gone_ = true;
    DropReady();
    WakeAll();
  }
  {
    const std::lock_guard lock(mutex_);
    // Set after a failure too, because the first later stage ends on this flag and the stages
    // behind it end one after the other.
    counting_done_ = true;
    WakeAll();
  }
  // The reader's result and the stored errors are read without the mutex below, which is allowed
  // only after these joins.
  reader.join();
  for (std::thread& worker : workers) worker.join();
  if (preparer.joinable()) preparer.join();
  if (cataloguer.joinable()) cataloguer.join();
  for (std::thread& stage : later) stage.join();
  // An empty id equals that of no running thread, so Prompt asks directly again until the next
  // run.
  reader_id_ = std::thread::id();
  {
    const std::lock_guard lock(mutex_);
    // Puts leftover batches back into the pool. batches_made_ is not reset, so a lost batch would
    // be missing from the next run.
    DropReady();
  }
  // A single error can leave this function: the counter's goes first and the reader's last, and
  // the others are dropped.
  if (counter_error) std::rethrow_exception(counter_error);
  if (preparer_error_) std::rethrow_exception(preparer_error_);
  if (cataloguer_error_) std::rethrow_exception(cataloguer_error_);
  if (worker_error_) std::rethrow_exception(worker_error_);
  for (const LaterStage& stage : later_)
    if (stage.error) std::rethrow_exception(stage.error);
  if (reader_error_) std::rethrow_exception(reader_error_);
  return end_;
}

void LinePipeline::ReaderThread(const ReadLines& read_lines) {
  reader_id_ = std::this_thread::get_id();
  try {
    end_ = read_lines(*this);
  } catch (...) {
    reader_error_ = std::current_exception();
  }
  // Lines read since the last event still have to be counted, also when the reader failed. Emit
  // may already hand the batch on, hence the second test.
  if (pending_read_ > 0) Emit(EventKind::kRead);
  if (current_) HandCurrent();
  const std::lock_guard lock(mutex_);
  reader_done_ = true;
  WakeAll();  // the workers, the preparer and the engine's thread see the end
}

void LinePipeline::PreparerThread(LineCounter& counter) {
  // The end of the reader is not enough: batches still with the parse workers reach ready_ later,
  // so in_order_ must be empty as well.
  RunStage({.in = ready_,
            .out = &prepared_,
            .busy = preparing_,
            .error = preparer_error_,
            .in_ended = [this] { return reader_done_ && in_order_.empty(); },
            .wait_on = prepare_,
            .wake_next = cataloguer_ ? &catalogue_ : &count_,
            .later = kPrepares},
           counter);
  const std::lock_guard lock(mutex_);
  preparer_done_ = true;
  // Both may wait for it: after a failure the cataloguer may have ended first.
  catalogue_.cv.notify_one();
  count_.cv.notify_one();
}

void LinePipeline::CataloguerThread(LineCounter& counter) {
  RunStage({.in = prepared_,
            .out = &catalogued_,
            .busy = cataloguing_,
            .error = cataloguer_error_,
            .in_ended = [this] { return preparer_done_; },
            .wait_on = catalogue_,
            .wake_next = &count_,
            .later = kCatalogues},
           counter);
  const std::lock_guard lock(mutex_);
  cataloguer_done_ = true;
  count_.cv.notify_one();
}

// Links the stages into a chain. With two of them, stage 0 ends after the counting and feeds stage
// 1, which ends after stage 0 and returns its batches to the pool.
void LinePipeline::LaterStageThread(std::size_t stage, LineCounter& counter) {
  LaterStage& own = later_[stage];
  RunStage(
      {.in = own.in,
       .out = stage + 1 < later_.size() ? &later_[stage + 1].in : nullptr,
       .busy = own.busy,
       .error = own.error,
       .in_ended = [this, stage] { return stage == 0 ? counting_done_ : later_[stage - 1].done; },
       .wait_on = own.wake,
       .wake_next = stage + 1 < later_.size() ? &later_[stage + 1].wake : nullptr,
       .later = static_cast<int>(stage)},
      counter);
  const std::lock_guard lock(mutex_);
  own.done = true;
  WakeAll();
}

// The loop shared by the preparer, the cataloguer and the later stages. One thread serves each
// stage and takes from the front of its queue, so batches keep file order. Several stages call the
// counter at the same time, each with a different batch, so its methods for different steps must
// be able to run side by side.
void LinePipeline::RunStage(const Stage& stage, LineCounter& counter) {
  // The batch done last goes on in the same hold of the mutex that takes the next one.
  std::unique_ptr<Batch> done;
  while (true) {
    std::unique_ptr<Batch> batch;
    {
      Wakes wakes;
      std::unique_lock lock(mutex_);
      if (done) {
        // Cleared in the same hold of the mutex that moves the batch on; otherwise a prompt could
        // find the stage idle while the batch is in no queue.
        stage.busy = false;
        if (counter_gone_ || stage.out == nullptr) {
          Recycle(std::move(done), wakes);
        } else {
          stage.out->push_back(std::move(done));
          wakes.Add(*stage.wake_next);
        }
        // A prompt waits for every stage to be done with the lines before it.
        if (call_ != nullptr) wakes.Add(count_);
      }
      const auto ready = [&] { return !stage.in.empty() || stage.in_ended() || counter_gone_; };
      if (!ready()) {
        wakes.Send();
        stage.wait_on.Wait(lock, ready);
      }
      // The end of the stage before matters only once the queue is empty, so the last batches are
      // still worked through.
      if (counter_gone_ || stage.in.empty()) break;  // a failure, or the stage before ended
      batch = std::move(stage.in.front());
      stage.in.pop_front();
      stage.busy = true;
    }
    try {
      // Walks the records alongside the events. Line, progress, no record, line use record 0,
      // none, 1 and 2; leaving out the step for kNoRecord would give later lines the wrong record.
      std::size_t next_info = 0;
      for (const Event& event : batch->events) {
        if (event.kind == EventKind::kLine) {
          TMyInfo& info = batch->infos[next_info++];
          if (stage.later == kPrepares) {
            counter.PrepareLine(info, event.verdict);
          } else if (stage.later == kCatalogues) {
            counter.CatalogueLine(info, event.verdict);
          } else {
            counter.FinishLine(stage.later, info, event.verdict);
          }
        }
        if (event.kind == EventKind::kNoRecord) ++next_info;
      }
    } catch (...) {
      // Counted as a failure of the counter: the lines before this batch stay counted.
      stage.error = std::current_exception();
      stop_.store(true, std::memory_order_relaxed);
      Wakes wakes;
      const std::lock_guard lock(mutex_);
      stage.busy = false;
      counter_gone_ = true;
      Recycle(std::move(batch), wakes);
      DropReady();
      WakeAll();
      break;
    }
    done = std::move(batch);
  }
}

// For ends and failures, where threads may wait for different reasons. Callers hold the mutex and
// set their flag first, so no waiter misses it. A newly added signal must be included here.
void LinePipeline::WakeAll() {
  for (Signal* signal : {&count_, &prepare_, &catalogue_, &free_, &answered_, &work_})
    signal->cv.notify_all();
  for (LaterStage& stage : later_) stage.wake.cv.notify_all();
}

// Takes batches in file order but may finish them out of order; ReleaseParsed restores the order.
void LinePipeline::ParseWorkerThread() {
  std::shared_ptr<const ApartLineState> seen;
  std::optional<ApartLineState> own;
  LogLine line;
  // The batch parsed last goes on in the same hold of the mutex that takes the next one.
  Batch* done = nullptr;
  while (true) {
    Batch* batch = nullptr;
    {
      Wakes wakes;
      std::unique_lock lock(mutex_);
      if (done != nullptr) {
        done->in_work = false;
        done->parsed = true;
        done = nullptr;
        ReleaseParsed(wakes);
      }
      const auto ready = [this] { return !unparsed_.empty() || reader_done_ || counter_gone_; };
      if (!ready()) {
        wakes.Send();
        work_.Wait(lock, ready);
      }
      if (counter_gone_ || unparsed_.empty()) break;  // the counter failed, or the reader ended
      batch = unparsed_.front();
      unparsed_.pop_front();
      // in_order_ still owns the batch and this thread has a plain pointer. The mark keeps
      // DropReady from recycling it during the parsing.
      batch->in_work = true;
    }
    try {
      // The private copy is renewed only when the state changes. Comparing pointers is enough:
      // seen keeps the old state alive, so a new one cannot have its address.
      if (batch->state != seen) {
        seen = batch->state;
        own.emplace(*seen);
      }
      ParseApart(*batch, *own, line);
    } catch (...) {
      // Counted as a failure of the counter: the lines before this batch stay counted.
      Wakes wakes;
      const std::lock_guard lock(mutex_);
      if (!worker_error_) worker_error_ = std::current_exception();
      stop_.store(true, std::memory_order_relaxed);
      counter_gone_ = true;
      // Cleared before DropReady, which then recycles this batch with the rest.
      batch->in_work = false;
      batch->parsed = true;
      DropReady();
      ReleaseParsed(wakes);
      WakeAll();
      break;
    }
    done = batch;
  }
}

void LinePipeline::ParseApart(Batch& batch, ApartLineState& own, LogLine& line) {
  // The parser's counts run on over several batches, so the batch gets the difference: 5 bad dates
  // before and 7 after give it 2.
  const LineParser::Drops before = own.parser.DropCounts();
  const std::string_view texts(batch.texts);
  std::optional<FieldSplitter> splitter;
  char split_separator = ' ';
  bool split_quotes = false;
  for (const Apart& apart : batch.apart) {
    // Building a splitter is saved while consecutive lines have the same separator and quote rule.
    if (!splitter || split_separator != apart.separator ||
        split_quotes != apart.quotes_open_fields_only) {
      splitter = LogReader::SplitterFor(apart.separator, apart.quotes_open_fields_only);
      split_separator = apart.separator;
      split_quotes = apart.quotes_open_fields_only;
    }
    line.separator = apart.separator;
    line.quotes_open_fields_only = apart.quotes_open_fields_only;
    line.text = texts.substr(apart.text, apart.size);
    splitter->Split(line.text, line);
    // The three texts of a line lie back to back: a line at 100 with 80 bytes, a referer of 20 and
    // an agent of 30 put the referer at 180 and the agent at 200.
    const std::size_t referer_at = std::size_t{apart.text} + apart.size;
    own.parser.SetCompanionValues(texts.substr(referer_at, apart.referer_size),
                                  texts.substr(referer_at + apart.referer_size, apart.agent_size));
    TMyInfo& info = batch.infos[apart.info];
    // Records are reused with their batch and may still hold an earlier line's values.
    info.Reset();
    Event& event = batch.events[apart.event];
    // A line read apart is a data line: it gives a record or none, never the end of the file.
    if (own.parser.ParseLine(line, info) == ParseResult::kLine) {
      event.verdict = own.checks.Check(info);
    } else {
      // The record stays taken and the steps that follow skip it. The event's count of lines read
      // still reaches the counter.
      event.kind = EventKind::kNoRecord;
    }
  }
  const LineParser::Drops after = own.parser.DropCounts();
  batch.drops = {after.bad_dates - before.bad_dates, after.failed - before.failed,
                 after.left_out - before.left_out};
}

// Moves finished batches on from the front only, with the mutex held. If batch 2 is parsed before
// batch 1, nothing moves; once 1 is done, both go.
void LinePipeline::ReleaseParsed(Wakes& wakes) {
  bool released = false;
  while (!in_order_.empty() && in_order_.front()->parsed) {
    std::unique_ptr<Batch> batch = std::move(in_order_.front());
    in_order_.pop_front();
    if (counter_gone_) {
      Recycle(std::move(batch), wakes);
    } else {
      ready_.push_back(std::move(batch));
      released = true;
    }
  }
  if (released) wakes.Add(preparer_ ? prepare_ : count_);
}

// Stores a line unparsed for a worker, copying its texts into the batch. On false nothing was
// stored, and the caller has to parse the line itself.
bool LinePipeline::LineApart(const LogLine& line, std::int64_t position,
                             const std::shared_ptr<const ApartLineState>& state,
                             const Companions& companions) {
  // Offsets into a batch's texts are 32-bit: a line that would pass them is parsed by the reader.
  const std::size_t bytes = line.text.size() + companions.referer.size() + companions.agent.size();
  // bytes is compared first, so the subtraction cannot wrap around.
  if (bytes > UINT32_MAX || (current_ && current_->texts.size() > UINT32_MAX - bytes)) return false;
  // A batch has one parser state for all its apart lines, so a changed state needs a new batch.
  if (current_ && !current_->apart.empty() && current_->state != state) HandCurrent();
  if (!current_) current_ = TakeFree();
  Batch& batch = *current_;
  batch.state = state;
  if (batch.used_infos == batch.infos.size()) batch.infos.emplace_back();
  // The event index is the place the Emit below will fill, so nothing may be emitted in between.
  // The record is reserved now, which fixes its place whichever worker parses it.
  batch.apart.push_back({.event = batch.events.size(),
                         .info = batch.used_infos++,
                         .text = static_cast<std::uint32_t>(batch.texts.size()),
                         .size = static_cast<std::uint32_t>(line.text.size()),
                         .referer_size = static_cast<std::uint32_t>(companions.referer.size()),
                         .agent_size = static_cast<std::uint32_t>(companions.agent.size()),
                         .separator = line.separator,
                         .quotes_open_fields_only = line.quotes_open_fields_only});
  batch.texts.append(line.text);
  batch.texts.append(companions.referer);
  batch.texts.append(companions.agent);
  // Comes last because it may hand the batch to a worker, after which the reader must not touch
  // it.
  Emit(EventKind::kLine, position);
  return true;
}

void LinePipeline::Replay(Batch& batch, LineCounter& counter, bool prepare) {
  apart_drops_ += batch.drops;
  std::size_t next_info = 0;
  for (const Event& event : batch.events) {
    // Counted ahead of the event itself, so the counter's total is up to date when the line or the
    // progress is handled. A kRead event has nothing more to do.
    if (event.lines_read > 0) counter.CountRead(event.lines_read);
    switch (event.kind) {
      case EventKind::kLine: {
        counted_position_ = event.value;
        if (next_info + kRecordAhead < batch.used_infos)
          PrefetchRecord(batch.infos[next_info + kRecordAhead]);
        if (next_info + kTextsAhead < batch.used_infos)
          PrefetchTexts(batch.infos[next_info + kTextsAhead]);
        if (next_info + kCountAhead < batch.used_infos)
          counter.LookAhead(batch.infos[next_info + kCountAhead]);
        TMyInfo& info = batch.infos[next_info++];
        if (prepare) counter.PrepareLine(info, event.verdict);
        counter.CountLine(info, event.verdict);
        break;
      }
      case EventKind::kProgress:
        counter.ShowProgress(event.value);
        break;
      case EventKind::kStopCheck:
        if (counter.StopAsked()) stop_.store(true, std::memory_order_relaxed);
        break;
      case EventKind::kMessages:
        counter.ProcessMessages();
        break;
      case EventKind::kNoRecord:
        ++next_info;
        break;
      case EventKind::kRead:
        break;
    }
  }
  if (counter.Stopped()) stop_.store(true, std::memory_order_relaxed);
}

// Gives the next unused record without taking it; a second call before Line returns the same one.
// It may hold old values. Line must follow before the batch is handed on, since it uses current_
// unchecked.
TMyInfo& LinePipeline::Slot() {
  if (!current_) current_ = TakeFree();
  Batch& batch = *current_;
  if (batch.used_infos == batch.infos.size()) batch.infos.emplace_back();
  return batch.infos[batch.used_infos];
}

void LinePipeline::Line(std::int64_t position, LineVerdict verdict) {
  ++current_->used_infos;  // Slot() made current_
  Emit(EventKind::kLine, position, verdict);
}

void LinePipeline::Progress(std::int64_t lines_profile) {
  Emit(EventKind::kProgress, lines_profile);
}

// Returns true to go on. The request is answered when the engine's thread reaches the event, so a
// stop usually shows at a later check.
bool LinePipeline::CheckStop() {
  Emit(EventKind::kStopCheck);
  return !Stopped();
}

void LinePipeline::ProcessMessages() {
  Emit(EventKind::kMessages);
  // A stop check and the messages are where the single-thread loop looks at the run: hand the
  // lines on, so that what the engine's thread sees is never far behind the reader.
  HandCurrent();
}

// Attaches the lines read since the last event. The second limit hands on batches that gather many
// events but few records.
void LinePipeline::Emit(EventKind kind, std::int64_t value, LineVerdict verdict) {
  if (!current_) current_ = TakeFree();
  current_->events.push_back({kind, verdict, pending_read_, value});
  pending_read_ = 0;
  if (current_->used_infos >= kBatchLines || current_->events.size() >= 2 * kBatchLines)
    HandCurrent();
}

void LinePipeline::HandCurrent() {
  if (!current_) return;
  Wakes wakes;
  const std::lock_guard lock(mutex_);
  // After a failure the batch goes straight back to the pool and its lines are dropped.
  if (counter_gone_) {
    Recycle(std::move(current_), wakes);
    return;
  }
  if (parse_workers_ > 0) {
    // In file order behind the batches still being parsed; to a worker when it has apart lines.
    current_->parsed = current_->apart.empty();
    if (!current_->parsed) {
      unparsed_.push_back(current_.get());
      wakes.Add(work_);
    }
    in_order_.push_back(std::move(current_));
    ReleaseParsed(wakes);
  } else {
    ready_.push_back(std::move(current_));
    wakes.Add(preparer_ ? prepare_ : count_);
  }
}

void LinePipeline::HandCounted(std::unique_ptr<Batch> batch, Wakes& wakes) {
  if (!later_.empty() && !counter_gone_) {
    later_.front().in.push_back(std::move(batch));
    wakes.Add(later_.front().wake);
  } else {
    Recycle(std::move(batch), wakes);
  }
}

// Holds the reader back when all permitted batches are in use, which bounds the memory. After a
// failure it makes one beyond the limit rather than wait.
std::unique_ptr<LinePipeline::Batch> LinePipeline::TakeFree() {
  std::unique_lock lock(mutex_);
  free_.Wait(lock, [this] {
    return !free_batches_.empty() || batches_made_ < max_batches_ || counter_gone_;
  });
  if (!free_batches_.empty()) {
    std::unique_ptr<Batch> batch = std::move(free_batches_.back());
    free_batches_.pop_back();
    return batch;
  }
  ++batches_made_;
  auto batch = std::make_unique<Batch>();
  // These sizes match the limits in Emit, so neither vector has to move its elements while a batch
  // is filled.
  batch->events.reserve(2 * kBatchLines);
  batch->infos.reserve(kBatchLines);
  return batch;
}

void LinePipeline::DropReady() {
  // Batches handed on after the counter failed are not counted; one a worker holds goes when
  // the worker lets it go (ReleaseParsed). Every waiting thread is woken after this (WakeAll).
  Wakes wakes;
  // Holds plain pointers to batches owned by in_order_, so it is emptied before those are
  // recycled.
  unparsed_.clear();
  std::deque<std::unique_ptr<Batch>> in_work;
  for (std::unique_ptr<Batch>& batch : in_order_) {
    if (batch->in_work) {
      in_work.push_back(std::move(batch));
    } else {
      Recycle(std::move(batch), wakes);
    }
  }
  in_order_ = std::move(in_work);
  const auto drop = [this, &wakes](std::deque<std::unique_ptr<Batch>>& queue) {
    while (!queue.empty()) {
      Recycle(std::move(queue.front()), wakes);
      queue.pop_front();
    }
  };
  drop(ready_);
  drop(prepared_);
  drop(catalogued_);
  for (LaterStage& stage : later_) drop(stage.in);
}

// The records themselves are kept, so their memory serves the next lines. Callers hold the mutex.
void LinePipeline::Recycle(std::unique_ptr<Batch> batch, Wakes& wakes) {
  batch->events.clear();
  batch->used_infos = 0;
  batch->apart.clear();
  batch->texts.clear();
  batch->state.reset();
  batch->drops = {};
  batch->parsed = true;
  free_batches_.push_back(std::move(batch));
  wakes.Add(free_);
}

// Runs ask on the engine's thread when the reader calls, and directly for other callers. The lines
// read so far are handed on first, so that they are counted before the question appears.
int LinePipeline::Prompt(const std::function<int()>& ask) {
  if (std::this_thread::get_id() != reader_id_) return ask();
  if (pending_read_ > 0) Emit(EventKind::kRead);
  HandCurrent();
  Call call{.ask = &ask};
  std::unique_lock lock(mutex_);
  if (counter_gone_) return kAnswerIgnore;
  call_ = &call;
  count_.cv.notify_one();
  answered_.Wait(lock, [this, &call] { return call.done || counter_gone_; });
  if (!call.done) {
    // The call is about to leave this stack, so the shared pointer to it must not remain.
    call_ = nullptr;
    return kAnswerIgnore;  // the engine's thread failed: the line is dropped, the file ends
  }
  return call.answer;
}

// Capturing the question by reference works because Prompt does not return while it is still being
// asked. Without a pipeline the prompt is called directly.
int RelayedPrompt::ShowUnknownFormat(const UnknownFormatQuestion& question) {
  if (pipeline_ == nullptr) return prompt_.ShowUnknownFormat(question);
  return pipeline_->Prompt([this, &question] { return prompt_.ShowUnknownFormat(question); });
}

}  // namespace orv::merge
