// The per-line loop of the breakdown engine (TfrmBreakdown::ScanLines): the hot path.
//
// ReadLines reads, skips and parses; what it did goes to a ParsedLineSink, and the engine's
// LineCounter side (CountLine, ShowProgress, StopAsked, ProcessMessages) counts it: at once on
// one thread (Control\MergeThreads 1), or with the reading on a thread of its own (LinePipeline,
// line_pipeline.h), in the same order.
//
// Per line nothing is allocated once the records' strings have grown: the reader hands out views
// into its block buffer, the parser fills a record the sink keeps, and the checks that touch the
// registry and the message pump run every ReportLine lines only.

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/ascii.h"
#include "mergemonitor/core/lines_left.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/engine/profile_settings.h"
#include "mergemonitor/engine/tfrmbreakdown.h"
#include "mergemonitor/engine/thread_plan.h"
#include "mergemonitor/status/status_values.h"

namespace orv::merge {
namespace {

// The fields the reader's loop reads before a line is parsed (field 2: "Periodic"), and
// LineParser::ReadsApart (a first field).
constexpr int kFieldsTestedBeforeParsing = 3;

bool HasScriptTag(std::string_view text) {
  for (std::string_view tag : {"<scrip", "lt;scrip", "<obje", "lt;obje", "<applet", "lt;applet"})
    if (text.find(tag) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::int64_t TfrmBreakdown::ScanLines(const std::string& path) {
  last_file_ = FileCounts{};
  counted_ = 0;
  scan_position_.reset();
  const auto read_lines = [this](ParsedLineSink& sink) { return ReadLines(sink); };
  // What the lines need of the tables is read now, so counting them runs no statement.
  if (aggregators_) aggregators_->BeginLines().IgnoreOnPurpose();  // kept: fails lines and save
  ScanEnd end = ScanEnd::kEnd;
  // The later stage is not for interactive profiles, which stay on one stage.
  const ThreadPlan plan =
      PlanMergeThreads(ctx_.state.merge_threads,
                       aggregators_ && !run_settings_.interactive ? agg::LaterStageGroups() : 0);
  if (plan.reader) {
    const bool preparer = plan.preparer;
    const int workers = plan.parse_workers;
    const int later_stages = plan.later_stages;
    const bool finisher = later_stages > 0;
    const bool cataloguer = plan.cataloguer;
    if (!pipeline_ || pipeline_->has_preparer() != preparer ||
        pipeline_->parse_workers() != workers || pipeline_->later_stages() != later_stages ||
        pipeline_->has_cataloguer() != cataloguer)
      pipeline_ = std::make_unique<LinePipeline>(preparer, workers, later_stages, cataloguer);
    relayed_prompt_.set_pipeline(pipeline_.get());
    if (finisher) aggregators_->SetLaterStage(later_stages);
    if (cataloguer) aggregators_->SetCatalogueApart(true);
    // Every stage has ended: a failure of the later stage that no line took up is noted now.
    const auto end_stages = [this, finisher, cataloguer] {
      if (!finisher && !cataloguer) return;
      const Status later = aggregators_->EndLines();
      if (!later.ok()) NoteFailure("a line could not be added: " + later.message());
    };
    try {
      end = pipeline_->Run(read_lines, *this);
      parser_->AddDrops(pipeline_->apart_drops());
    } catch (...) {
      parser_->AddDrops(pipeline_->apart_drops());
      relayed_prompt_.set_pipeline(nullptr);
      end_stages();
      // The reader may have read past the line whose counting failed: the file's position is
      // that line's, so nothing after it is taken as read.
      scan_position_ = pipeline_->counted_position();
      throw;
    }
    relayed_prompt_.set_pipeline(nullptr);
    end_stages();
  } else {
    DirectLineSink sink(*this);
    end = read_lines(sink);
  }
  reader_.set_split_limit(0);
  RunState& state = ctx_.state;
  switch (end) {
    case ScanEnd::kEnd:
    case ScanEnd::kStopped:  // the stop check recorded the stop
      break;
    case ScanEnd::kLineCap:
      // The rest of the profile waits for the next run, which starts after this profile.
      driver_.SetStopped();
      state.resume = true;
      state.line_cap_reached = true;
      {
        const Result<std::int64_t> left = CountLinesAfter(path, reader_.LinePosition());
        state.lines_left.file = path;
        state.lines_left.lines = left.ok() ? *left : -1;
      }
      break;
    case ScanEnd::kReadError:
      SetLastError("Could not read from file: " + path);
      NoteFailure("Could not read from file: " + path);
      break;
    case ScanEnd::kCutShort:
      state.resume = true;
      break;
    case ScanEnd::kFtpLog:
      last_file_.ftp_log = true;
      break;
    case ScanEnd::kOrvix:
      driver_.SendProgress("Orvix", progress_code::kText);
      break;
  }
  return counted_;
}

ScanEnd TfrmBreakdown::ReadLines(ParsedLineSink& sink) {
  const std::int64_t every_n = settings_->report_line;
  // The format signs of a file's first lines; a resumed file had them read by PrimeParser.
  int early_lines = resumed_ ? 8 : 0;
  const std::int64_t max_lines = ctx_.state.max_lines_per_profile;
  // The parser's state for the parse workers, made again after any line that may change it.
  // With workers the reader splits only the fields its own tests read; a line parsed here is
  // split whole first.
  std::shared_ptr<const ApartLineState> apart_state;
  const bool parses_apart = sink.ParsesApart();
  reader_.set_split_limit(parses_apart ? kFieldsTestedBeforeParsing : 0);

  while (true) {
    if (++lines_since_check_ >= every_n) {
      lines_since_check_ = 0;
      if (!sink.CheckStop()) return ScanEnd::kStopped;
      if (lines_profile_ >= max_lines) return ScanEnd::kLineCap;
      sink.ProcessMessages();
    }
    if (sink.Stopped()) return ScanEnd::kStopped;

    const NextLineResult next = reader_.NextLine();
    if (next == NextLineResult::kSkipped) continue;
    if (next == NextLineResult::kReadError) return ScanEnd::kReadError;
    if (next != NextLineResult::kLine) return ScanEnd::kEnd;

    LogLine& line = reader_.line();
    // Every line the server wrote takes its companion lines, counted or not.
    if (companions_.active()) {
      companions_.Take(line.text);
      parser_->SetCompanionValues(companions_.referer(), companions_.agent());
    }
    if (line.text.empty() || line.text.front() == '\0') continue;
    if (settings_->filter_scripts && HasScriptTag(line.text)) continue;
    if (!skip_strings_.empty() && HasSkipString(line.text)) continue;

    ++lines_profile_;
    sink.LineRead();
    if (line.text.rfind("#SubComp", 0) == 0 || line.Field(2) == "Periodic") continue;
    if (lines_profile_ % every_n == 0) sink.Progress(lines_profile_);
    if (settings_->e_commerce_only && line.text.front() != '#' &&
        line.text.find("zztype=") == std::string_view::npos)
      continue;
    if (early_lines < 8) {
      ++early_lines;
      apart_state.reset();
      reader_.SplitWhole();
      parser_->TestEarlySigns(line);
    }
    if (parses_apart && parser_->ReadsApart(line)) {
      if (!apart_state)
        apart_state = std::make_shared<const ApartLineState>(
            ApartLineState{.parser = parser_->ApartCopy(), .checks = checks_});
      if (sink.LineApart(line, reader_.LinePosition(), apart_state,
                         {parser_->companion_referer(), parser_->companion_agent()})) {
        parser_->CountLineReadApart();
        continue;
      }
    }

    reader_.SplitWhole();
    TMyInfo& info = sink.Slot();
    info.Reset();
    apart_state.reset();
    const ParseResult parsed = parser_->ParseLine(line, info);
    if (parsed == ParseResult::kEndFileCutShort) return ScanEnd::kCutShort;
    if (parsed == ParseResult::kEndFileFtpLog) return ScanEnd::kFtpLog;
    if (parsed == ParseResult::kEndFileOrvix) return ScanEnd::kOrvix;
    if (parsed == ParseResult::kLine) sink.Line(reader_.LinePosition(), checks_.Check(info));
  }
}

void TfrmBreakdown::CountRead(std::int64_t lines) {
  last_file_.lines_read += lines;
  ctx_.state.total_lines += lines;
  ctx_.state.profile_lines += lines;
}

void TfrmBreakdown::CountLine(TMyInfo& info, LineVerdict verdict) {
  if (CountCheckedLine(info, verdict)) {
    ++counted_;
    ++last_file_.lines_counted;
  } else {
    ++last_file_.lines_dropped;
  }
}

bool TfrmBreakdown::StopAsked() {
  if (!status::StopRequested(ctx_.settings)) return false;
  driver_.SetStopped();
  ctx_.state.resume = true;
  return true;
}

void TfrmBreakdown::ProcessMessages() { ctx_.pump.ProcessMessages(); }

bool TfrmBreakdown::Stopped() { return driver_.Stopped(); }

bool TfrmBreakdown::HasSkipString(std::string_view text) const {
  for (const std::string& skip : skip_strings_)
    if (text.find(skip) != std::string_view::npos) return true;
  return false;
}

void TfrmBreakdown::PrepareLine(TMyInfo& info, LineVerdict verdict) {
  // A line the aggregators will count gets their line-only work done before it is counted.
  if ((verdict == LineVerdict::kCounted || verdict == LineVerdict::kError) && aggregators_)
    aggregators_->PrepareLine(info, verdict == LineVerdict::kCounted);
}

void TfrmBreakdown::CatalogueLine(TMyInfo& info, LineVerdict verdict) {
  if ((verdict == LineVerdict::kCounted || verdict == LineVerdict::kError) && aggregators_)
    aggregators_->CatalogueLine(info, verdict == LineVerdict::kCounted);
}

void TfrmBreakdown::LookAhead(const TMyInfo& info) noexcept {
  if (aggregators_) aggregators_->LookAhead(info);
}

bool TfrmBreakdown::CountCheckedLine(TMyInfo& info, LineVerdict verdict) {
  if (verdict == LineVerdict::kFiltered) return false;
  if (verdict == LineVerdict::kNoStatus && info.DDateTime == 0) {
    ++last_file_.no_status;
    return false;
  }
  if (!aggregators_) return false;

  // The traffic source and search phrase of the breakdown belong to one line: the phrase starts
  // as the tracking cookie gave it, and the query analysis done before (PrepareLine) set both.
  breakdown_state_.TakeLine(info);

  if (verdict == LineVerdict::kCounted) {
    if (stretch_start_ == 0 || info.DDateTime < stretch_start_) stretch_start_ = info.DDateTime;
    if (info.DDateTime > stretch_end_) stretch_end_ = info.DDateTime;
    const Status added = aggregators_->AddLine(info, &client_label_);
    if (!added.ok()) NoteFailure("a line could not be added: " + added.message());
    return true;
  }
  if (verdict == LineVerdict::kError) {
    const Status added = aggregators_->AddErrorLine(info);
    if (!added.ok()) NoteFailure("a line could not be added: " + added.message());
    return true;
  }
  ++last_file_.no_status;
  return false;
}

void TfrmBreakdown::FinishLine(int stage, TMyInfo& info, LineVerdict verdict) {
  if (verdict == LineVerdict::kCounted && aggregators_)
    aggregators_->FinishLine(stage, info)
        .IgnoreOnPurpose();  // kept: noted by the next line or the end
}

void TfrmBreakdown::ShowProgress(std::int64_t lines_profile) {
  driver_.SendProgress(std::to_string(lines_profile), progress_code::kLinesRead);
  status::WriteProgress(ctx_.settings, ctx_.state.total_lines, ctx_.clock.Now());
}

}  // namespace orv::merge
