#include "mergemonitor/engine/line_pipeline.h"

#include <utility>

namespace orv::merge {

LinePipeline::LinePipeline(bool preparer) : preparer_(preparer) {}
LinePipeline::~LinePipeline() = default;

ScanEnd LinePipeline::Run(const ReadLines& read_lines, LineCounter& counter) {
  {
    const std::lock_guard lock(mutex_);
    reader_done_ = false;
    counter_gone_ = false;
    call_ = nullptr;
    preparing_ = false;
    preparer_done_ = !preparer_;
  }
  preparer_error_ = nullptr;
  stop_.store(counter.Stopped(), std::memory_order_relaxed);
  end_ = ScanEnd::kEnd;
  reader_error_ = nullptr;
  pending_read_ = 0;
  counted_position_ = 0;

  std::thread reader([this, &read_lines] { ReaderThread(read_lines); });
  std::thread preparer;
  if (preparer_) preparer = std::thread([this, &counter] { PreparerThread(counter); });
  std::exception_ptr counter_error;
  try {
    while (true) {
      std::unique_ptr<Batch> batch;
      Call* call = nullptr;
      {
        std::unique_lock lock(mutex_);
        const auto ended = [this] { return reader_done_ && preparer_done_ && AllPrepared(); };
        changed_.wait(lock, [&] {
          return !ToCount().empty() || (call_ != nullptr && AllPrepared()) || ended();
        });
        if (!ToCount().empty()) {
          batch = std::move(ToCount().front());
          ToCount().pop_front();
        } else if (call_ != nullptr && AllPrepared()) {
          call = call_;
        } else {
          break;  // the reader ended and everything it handed on was counted
        }
      }
      if (batch) {
        Replay(*batch, counter, !preparer_);
        const std::lock_guard lock(mutex_);
        Recycle(std::move(batch));
        changed_.notify_all();
        continue;
      }
      // Every batch before the question was handed on before it: they are counted.
      const int answer = (*call->ask)();
      const std::lock_guard lock(mutex_);
      call->answer = answer;
      call->done = true;
      call_ = nullptr;
      changed_.notify_all();
    }
  } catch (...) {
    counter_error = std::current_exception();
    stop_.store(true, std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    counter_gone_ = true;
    DropReady();
    changed_.notify_all();
  }
  reader.join();
  if (preparer.joinable()) preparer.join();
  reader_id_ = std::thread::id();
  {
    const std::lock_guard lock(mutex_);
    DropReady();
  }
  if (counter_error) std::rethrow_exception(counter_error);
  if (preparer_error_) std::rethrow_exception(preparer_error_);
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
  if (pending_read_ > 0) Emit(EventKind::kRead);
  if (current_) HandCurrent();
  const std::lock_guard lock(mutex_);
  reader_done_ = true;
  changed_.notify_all();
}

void LinePipeline::PreparerThread(LineCounter& counter) {
  while (true) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !ready_.empty() || reader_done_ || counter_gone_; });
      if (counter_gone_ || ready_.empty()) break;  // the counter failed, or the reader ended
      batch = std::move(ready_.front());
      ready_.pop_front();
      preparing_ = true;
    }
    try {
      std::size_t next_info = 0;
      for (const Event& event : batch->events)
        if (event.kind == EventKind::kLine)
          counter.PrepareLine(batch->infos[next_info++], event.verdict);
    } catch (...) {
      // Counted as a failure of the counter: the lines before this batch stay counted.
      preparer_error_ = std::current_exception();
      stop_.store(true, std::memory_order_relaxed);
      const std::lock_guard lock(mutex_);
      preparing_ = false;
      counter_gone_ = true;
      Recycle(std::move(batch));
      DropReady();
      changed_.notify_all();
      break;
    }
    const std::lock_guard lock(mutex_);
    preparing_ = false;
    if (counter_gone_) {
      Recycle(std::move(batch));
    } else {
      prepared_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }
  const std::lock_guard lock(mutex_);
  preparer_done_ = true;
  changed_.notify_all();
}

void LinePipeline::Replay(Batch& batch, LineCounter& counter, bool prepare) {
  std::size_t next_info = 0;
  for (const Event& event : batch.events) {
    if (event.lines_read > 0) counter.CountRead(event.lines_read);
    switch (event.kind) {
      case EventKind::kLine: {
        counted_position_ = event.value;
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
      case EventKind::kRead:
        break;
    }
  }
  if (counter.Stopped()) stop_.store(true, std::memory_order_relaxed);
}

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

void LinePipeline::Emit(EventKind kind, std::int64_t value, LineVerdict verdict) {
  if (!current_) current_ = TakeFree();
  current_->events.push_back({kind, verdict, pending_read_, value});
  pending_read_ = 0;
  if (current_->used_infos >= kBatchLines || current_->events.size() >= 2 * kBatchLines)
    HandCurrent();
}

void LinePipeline::HandCurrent() {
  if (!current_) return;
  const std::lock_guard lock(mutex_);
  if (counter_gone_) {
    Recycle(std::move(current_));
    return;
  }
  ready_.push_back(std::move(current_));
  changed_.notify_all();
}

std::unique_ptr<LinePipeline::Batch> LinePipeline::TakeFree() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (!free_.empty()) {
      std::unique_ptr<Batch> batch = std::move(free_.back());
      free_.pop_back();
      return batch;
    }
    if (batches_made_ < kMaxBatches || counter_gone_) {
      ++batches_made_;
      auto batch = std::make_unique<Batch>();
      batch->events.reserve(2 * kBatchLines);
      batch->infos.reserve(kBatchLines);
      return batch;
    }
    changed_.wait(lock);
  }
}

void LinePipeline::DropReady() {
  // Batches handed on after the counter failed are not counted.
  for (auto* queue : {&ready_, &prepared_}) {
    while (!queue->empty()) {
      Recycle(std::move(queue->front()));
      queue->pop_front();
    }
  }
}

void LinePipeline::Recycle(std::unique_ptr<Batch> batch) {
  batch->events.clear();
  batch->used_infos = 0;
  free_.push_back(std::move(batch));
}

int LinePipeline::Prompt(const std::function<int()>& ask) {
  if (std::this_thread::get_id() != reader_id_) return ask();
  if (pending_read_ > 0) Emit(EventKind::kRead);
  HandCurrent();
  Call call{.ask = &ask};
  std::unique_lock lock(mutex_);
  if (counter_gone_) return kAnswerIgnore;
  call_ = &call;
  changed_.notify_all();
  changed_.wait(lock, [this, &call] { return call.done || counter_gone_; });
  if (!call.done) {
    call_ = nullptr;
    return kAnswerIgnore;  // the engine's thread failed: the line is dropped, the file ends
  }
  return call.answer;
}

int RelayedPrompt::ShowUnknownFormat(const UnknownFormatQuestion& question) {
  if (pipeline_ == nullptr) return prompt_.ShowUnknownFormat(question);
  return pipeline_->Prompt([this, &question] { return prompt_.ShowUnknownFormat(question); });
}

}  // namespace orv::merge
