#pragma once
// AggregatorSet: the aggregators of one profile run, made from the catalogue, fed in the fixed
// per-line order and flushed in the fixed save order.
//
// How the breakdown engine uses it:
//   1. Create(ctx) once per profile run, with the profile's statistics database open.
//      SetProfileLists() with the conversion pages and watches loaded for the file.
//   2. EnsureWriteTransaction() before the run's own first table write (resume rows): every
//      write of the run, the aggregators' included, then belongs to one transaction.
//      BeginLines() before a file's lines (the transaction and the client master records).
//   3. AddLine(line, hooks) for every counted line (status above 0 and not 400..1000),
//      AddErrorLine(line) for a line with status 400..1000.
//      With the later stage on (SetLaterStage, between BeginLines and EndLines), AddLine runs the
//      earlier stage of the sequence and FinishLine(stage, line), called on the stage's own thread
//      for the same lines in the same order (each stage of the chain after the one before it), runs
//      the steps of LaterStageAggregators() that LaterStageThread gives that stage; EndLines, once
//      every FinishLine has returned, ends it.
//   4. Save(write_resume_rows): writes the new client master records, flushes every aggregator
//      in the save order, then lets the engine
//      write its resume rows, then commits, all in one transaction. On any failure the
//      transaction is rolled back (tables and resume rows as they were before the run's first
//      write) and every in-memory sum is dropped; the lines will be read again.
//   5. ClearAll() when a run is stopped in the middle of a file: sums dropped, and the open
//      transaction rolled back, so nothing of the stopped part is kept.
//
// Invariants:
//   1. Nothing is committed except by Save, and Save commits flushes and resume rows together.
//   2. After a failed AddLine (a table read or write for a new key failed) Save refuses to
//      commit: it returns that failure and rolls back.
//   3. Aggregators are called in CountedLineSteps()/ErrorLineSteps() order and flushed in
//      FlushOrder(); an aggregator not in the catalogue is skipped. With the later stage, each
//      aggregator still sees the same lines in the same order: the steps of the later stage touch
//      no state of the earlier one (see catalogue.h).
//   4. A failure of either stage is the run's one failure (invariant 2). While the later stage
//      may be running, a failure drops nothing at once: the sums are dropped by EndLines.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/client_masters.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/aggregators/tfrmip.h"

namespace orv::merge {
class ConversionPages;
class Watches;
}  // namespace orv::merge

namespace orv::agg {

class TfrmBrowser;
class TfrmFiles;

// The engine's own steps within the per-line sequence.
class LineHooks {
 public:
  virtual ~LineHooks() = default;
  // Sets the line's ClientLabel (the profile's default label or the client statistics' label).
  virtual void SetClientLabel(TMyInfo& line) = 0;
};

class AggregatorSet {
 public:
  // One object per catalogue row, then BindPeers on each. Invalid when a row's key columns do not
  // match its tag, or a peer that must exist is missing; NotFound for an unknown table or tag.
  static Result<std::unique_ptr<AggregatorSet>> Create(const RunContext& ctx);
  ~AggregatorSet();
  AggregatorSet(const AggregatorSet&) = delete;
  AggregatorSet& operator=(const AggregatorSet&) = delete;

  const RunContext& context() const noexcept { return ctx_; }

  // The aggregator of `id`, or nullptr when it is not in the catalogue.
  Aggregator* Find(AggId id) const noexcept { return by_id_[static_cast<std::size_t>(id)]; }
  template <typename T>
  T* Get(AggId id) const noexcept {
    return dynamic_cast<T*>(Find(id));
  }

  // Conversion pages and watches of the profile (owned by the engine; null = none).
  void SetProfileLists(const merge::ConversionPages* conversions, const merge::Watches* watches);
  const merge::Watches* watches() const noexcept { return watches_; }
  const merge::ConversionPages* conversions() const noexcept { return conversions_; }

  // The client master records of the run (IPMain), shared by the aggregators that make them.
  ClientMasters& client_masters() noexcept { return masters_; }

  // Before a file's lines: opens the run's write transaction and reads what the lines need from
  // the tables (the client master records), so that counting the lines runs no statement. A
  // failure is kept: the lines then fail as AddLine does, and the save does not commit.
  Status BeginLines();

  // The per-line work that depends on the line and the run's settings alone (the file
  // catalogue's query analysis; for a line that will go to AddLine, `counted`, the browser of its
  // agent), done before the line is counted, for a line that will go to AddLine or AddErrorLine.
  // It touches no state AddLine uses, so the line reader's thread may run it while the engine's
  // thread counts earlier lines (one thread at a time, in file order).
  void PrepareLine(TMyInfo& line, bool counted);

  // A line that AddLine or AddErrorLine will take a few lines later, on the same thread: the
  // statistics with the largest tables ask for what it will read there (look_ahead.h). Changes
  // nothing that a line counts.
  void LookAhead(const TMyInfo& line) noexcept {
    if (ip_ != nullptr) ip_->LookAhead(line);  // and the client tracker, through it
  }

  // A counted line through the whole per-line sequence (with the later stage on: the earlier
  // stage). `hooks` may be null.
  Status AddLine(TMyInfo& line, LineHooks* hooks);

  // The later stage: on (`stages` threads in a chain, 1 up to LaterStageGroups(); 0 is off)
  // between BeginLines and EndLines while the lines of a file are counted on several threads.
  // Not for interactive profiles (they stay on one stage).
  void SetLaterStage(int stages);
  // The file catalogue apart (`wanted`, between BeginLines and EndLines, not for interactive
  // profiles) when its stored keys and those of the search phrases are answered from memory:
  // every line goes to CatalogueLine before AddLine or AddErrorLine takes it, and a failure
  // drops the sums only at EndLines, as with the later stage.
  void SetCatalogueApart(bool wanted);
  bool catalogue_apart() const noexcept;
  // The file catalogue's own work on a prepared line (TfrmFiles::Catalogue), before AddLine
  // (`counted`) or AddErrorLine takes it: on a thread of its own, lines in file order, while
  // the catalogue is apart; nothing otherwise.
  void CatalogueLine(TMyInfo& line, bool counted);
  bool later_stage() const noexcept { return staged_; }
  int later_stages() const noexcept { return staged_ ? static_cast<int>(later_steps_.size()) : 0; }
  // The steps of later stage `stage` (0..) of a line AddLine counted, on that stage's own thread
  // (one thread for each stage, lines in file order, each after AddLine and the stages before
  // returned for it). A failure is kept; the engine's thread takes it up at its next line or at
  // EndLines.
  Status FinishLine(int stage, TMyInfo& line);
  // After the last FinishLine of the file returned: the later stage ends. Returns a failure of the
  // later stage that no AddLine returned yet (Ok otherwise); the save then refuses as usual.
  Status EndLines();
  // A line with status 400..1000.
  Status AddErrorLine(TMyInfo& line);

  // Opens the run's write transaction when it is not open yet.
  Status EnsureWriteTransaction();
  bool in_transaction() const noexcept { return in_transaction_; }

  using ResumeWriter = std::function<Status(xbase::Database& db)>;
  // The save step (see above). `write_resume_rows` may be empty.
  Status Save(const ResumeWriter& write_resume_rows);

  // Drops every sum and rolls back the run's open transaction.
  void ClearAll();

  // Number of keys held by all aggregators.
  std::size_t keys_held() const;

 private:
  explicit AggregatorSet(const RunContext& ctx) : ctx_(ctx), masters_(ctx.settings->hash_mode) {}
  // A step of the per-line sequence with its aggregator looked up once; steps of aggregators
  // that are not in the catalogue are left out.
  // What a step does with its aggregator: Take; Hold then Take (a later-stage step on one stage);
  // Hold only (the earlier stage's part of a later-stage step).
  enum class Part : std::uint8_t { kTake, kHoldAndTake, kHold };
  struct BoundStep {
    LineStep step;
    Aggregator* agg;
    Part part;
  };
  enum class Stage : std::uint8_t { kWhole, kEarlier, kLater };
  static std::vector<BoundStep> Bind(std::span<const LineStep> steps,
                                     const std::array<Aggregator*, kAggCount>& by_id, Stage stage);
  // The steps in order; a failure is returned as it is (the caller fails the run).
  Status RunSteps(const std::vector<BoundStep>& steps, TMyInfo& line, LineHooks* hooks);
  // On the engine's thread: a failure the later stage kept becomes the run's failure.
  Status TakeLaterFailure();
  bool Applies(When when, const TMyInfo& line) const;
  Status MatchConversion(TMyInfo& line);
  Status Fail(Status s);

  RunContext ctx_;
  ClientMasters masters_;
  std::vector<std::unique_ptr<Aggregator>> owned_;
  std::array<Aggregator*, kAggCount> by_id_{};
  std::vector<BoundStep> counted_steps_;
  std::vector<BoundStep> earlier_steps_;  // counted_steps_ cut in two, for the later stage
  std::vector<std::vector<BoundStep>> later_steps_;  // for each stage of the chain
  bool staged_ = false;
  bool clear_due_ = false;  // a failure while staged: the sums are dropped at EndLines
  // The later stage stops counting (a failure of either stage).
  std::atomic<bool> later_stopped_{false};
  std::atomic<bool> later_failing_{false};  // a stage claimed later_failure_ (the first one)
  std::atomic<bool> later_failed_{false};   // later_failure_ is set, not yet taken up
  Status later_failure_;                    // written by the claiming stage before later_failed_
  std::vector<BoundStep> error_steps_;
  const merge::ConversionPages* conversions_ = nullptr;
  const merge::Watches* watches_ = nullptr;
  bool in_transaction_ = false;
  bool lines_begun_ = false;  // BeginLines done since the last commit or rollback
  Status sticky_;             // first failure of AddLine since the last save or clear
  TfrmFiles* files_ = nullptr;
  TfrmBrowser* browser_ = nullptr;
  TfrmIP* ip_ = nullptr;
  std::vector<std::size_t> matched_pages_;
  std::string url_upper_;
};

}  // namespace orv::agg
