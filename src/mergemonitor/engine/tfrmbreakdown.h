#pragma once
// TfrmBreakdown: the breakdown engine of one profile. It reads each new log file from its resume
// position line by line, has each line parsed, filters it, hands it to the aggregators in their
// fixed order, and at the save step writes every sum together with the resume position of every
// file read (one transaction), then the profile's dates. See run/merge_run.cpp for the invariants.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/core/archive_extractor.h"
#include "mergemonitor/core/breakdown_engine.h"
#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/data/tdm4.h"
#include "mergemonitor/engine/client_label.h"
#include "mergemonitor/engine/line_checks.h"
#include "mergemonitor/engine/line_pipeline.h"
#include "mergemonitor/engine/resume_rows.h"
#include "mergemonitor/engine/run_lookups.h"
#include "mergemonitor/engine/split_logs.h"
#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/filters/watches.h"
#include "mergemonitor/parser/dotted_list.h"
#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"
#include "mergemonitor/parser/tfrmcookie.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::merge {

struct ProfileSettings;
class AddressNames;

class TfrmBreakdown final : public BreakdownEngine, private LineCounter {
 public:
  // `tables` is the profile's statistics set (opened by the driver); `prompt` answers the
  // unknown-format question (not owned; the merge monitor's answers without waiting);
  // `skip_strings` are the lines of the global exclusion filter (a log line holding one of them
  // is skipped).
  // `clients` resolves client addresses to names and countries (not owned; null: countries stay
  // "Unknown").
  TfrmBreakdown(MergeContext& ctx, BreakdownDriver& driver, TDM4& tables, UnknownDatePrompt& prompt,
                std::vector<std::string> skip_strings = {},
                agg::ClientDirectory* clients = nullptr);
  ~TfrmBreakdown() override;
  TfrmBreakdown(const TfrmBreakdown&) = delete;
  TfrmBreakdown& operator=(const TfrmBreakdown&) = delete;

  // BreakdownEngine.
  void SetAutomatic(bool automatic) override { automatic_ = automatic; }
  void SetQuiet(bool quiet) override { quiet_ = quiet; }
  void SetCountImages(bool count_images) override { count_images_ = count_images; }
  void ClearLineCounter() override { lines_profile_ = 0; }
  void ResetAggregators() override;
  std::int64_t ProcessFile(const std::string& path, int number, int count) override;
  void SaveData() override;
  void FinishProfile() override;
  void SaveCookies() override;
  void ReleaseTables() override;
  bool HasResumeRow(const std::string& path) override;
  Status RenameResumeRow(const std::string& from, const std::string& to) override;

  // The extractor of archives met among the downloaded files (not owned; may stay null: archives
  // are then reported, not read).
  void SetExtractor(ArchiveExtractor* extractor) { extractor_ = extractor; }

  // The names of the address ranges that the save step gives the clients still unresolved (not
  // owned; null: the clients keep their addresses as names).
  void SetAddressNames(AddressNames* names) { address_names_ = names; }

  // The visit time-out of the client aggregators in minutes: the installation's VISITLEN of the
  // Global record, given when the engine is made (0 or less is taken as 30).
  void SetVisitLength(int minutes) { visit_length_minutes_ = minutes; }

  // LastError of the profile row = "dd mmm yyyy hh:mm AM/PM: " + message, LastScan = now.
  void SetLastError(std::string_view message);

  // What the last file gave. The lines the parser dropped (bad_dates, failed, left_out) are also
  // reported at the end of the file, in the day log and the run's output, whenever there are any.
  struct FileCounts {
    std::int64_t lines_read = 0;     // lines handed out by the reader
    std::int64_t lines_counted = 0;  // lines that reached the aggregators
    std::int64_t lines_dropped = 0;  // parsed lines dropped (no date, filters, bad status)
    std::int64_t bad_dates = 0;      // dropped by the parser: no readable date (or refused)
    std::int64_t failed = 0;         // dropped by the parser: parsing failed
    std::int64_t left_out = 0;       // dropped by the parser: a kind of line the format leaves out
    bool ftp_log = false;            // an FTP service's log: skipped, none of it counted
    std::int64_t no_status = 0;      // of lines_dropped: no status or date the statistics count
    std::int64_t parser_dropped() const { return bad_dates + failed + left_out; }
  };
  const FileCounts& last_file() const { return last_file_; }

 private:
  Status EnsureRun();
  void LoadProfileSettings();
  std::int64_t ReadLogFile(const std::string& path);
  void PrimeParser(const std::string& path, std::int64_t offset_bytes, const std::string& q_values);
  void OpenCompanions(const std::string& path, std::int64_t offset_bytes,
                      const std::string& stored_position);
  // The lines of the open file (scan_lines.cpp): read by ReadLines, counted by the LineCounter
  // side, on one thread or two (Control\MergeThreads). Returns the lines counted.
  std::int64_t ScanLines(const std::string& path);
  ScanEnd ReadLines(ParsedLineSink& sink);
  // LineCounter.
  void CountRead(std::int64_t lines) override;
  // The aggregators' line-only work (AggregatorSet::PrepareLine) for a line they will count.
  void PrepareLine(TMyInfo& info, LineVerdict verdict) override;
  // The file catalogue's own work (AggregatorSet::CatalogueLine) for a line they will count.
  void CatalogueLine(TMyInfo& info, LineVerdict verdict) override;
  void CountLine(TMyInfo& info, LineVerdict verdict) override;
  // AggregatorSet::LookAhead.
  void LookAhead(const TMyInfo& info) noexcept override;
  // Later stage `stage` of the aggregators (AggregatorSet::FinishLine) for a line CountLine
  // counted.
  void FinishLine(int stage, TMyInfo& info, LineVerdict verdict) override;
  void ShowProgress(std::int64_t lines_profile) override;
  bool StopAsked() override;
  void ProcessMessages() override;
  bool Stopped() override;
  // Adds the parser's drops since `before` to last_file_ and reports them when there are any.
  void ReportDroppedLines(const std::string& path, const FileCounts& before);
  // The companions' own rows show how far each has been read.
  void KeepCompanionPosition(const std::string& path, std::int64_t bytes_read);
  // A file skipped as an FTP service's log, or read to its end without one counted line: said in
  // the day log and LastError.
  void ReportFileWithoutLines(const std::string& path);
  // The counting of what the reader's checks (checks_) found, on the engine's thread.
  bool CountCheckedLine(TMyInfo& info, LineVerdict verdict);
  bool HasSkipString(std::string_view text) const;
  void NoteFailure(std::string text);
  Status WriteStretch();
  xbase::Table* FilesRead() const { return tables_.table("FilesRead"); }
  void UpdateProfileDates();
  // Gives the unresolved clients of IPMain the names of their address ranges.
  void ResolveClientNames();

  MergeContext& ctx_;
  BreakdownDriver& driver_;
  TDM4& tables_;
  UnknownDatePrompt& prompt_;
  std::vector<std::string> skip_strings_;
  int visit_length_minutes_ = 0;
  agg::ClientDirectory* clients_ = nullptr;
  ArchiveExtractor* extractor_ = nullptr;
  AddressNames* address_names_ = nullptr;

  bool automatic_ = false;
  bool quiet_ = false;
  bool count_images_ = false;

  std::unique_ptr<ProfileSettings> settings_;
  agg::RunSettings run_settings_;
  agg::BreakdownState breakdown_state_;
  agg::RunContext run_ctx_;
  RunLookups lookups_;
  std::unique_ptr<ProfileRowNotes> profile_notes_;
  std::unique_ptr<agg::AggregatorSet> aggregators_;
  ClientLabelStep client_label_;  // bound to the client statistics of aggregators_
  xbase::Database* aggregators_db_ = nullptr;
  LineChecks checks_;  // the profile's filters and page types, for the reader's checks
  ConversionPages conversions_;
  Watches watches_;
  TfrmCookie cookies_;
  RelayedPrompt relayed_prompt_{prompt_};  // the parser's prompt: asked on the engine's thread
  std::unique_ptr<LineParser> parser_;
  LogReader reader_;
  SplitLogJoin companions_;  // the referrer and agent logs beside a split access log
  std::optional<SplitLogPaths> companion_paths_;
  std::unique_ptr<LinePipeline> pipeline_;  // made for the first file read on two threads
  ResumeRows resume_;

  std::int64_t lines_profile_ = 0;
  std::int64_t lines_since_check_ = 0;
  double latest_file_time_ = 0;
  double stretch_start_ = 0;  // first and last date-time of the lines read since the last save
  double stretch_end_ = 0;
  double run_started_ = 0;
  std::int64_t last_position_ = 0;
  bool resumed_ = false;
  FileCounts last_file_;
  std::int64_t counted_ = 0;                   // lines of the file that reached the aggregators
  std::optional<std::int64_t> scan_position_;  // the file's position when not the reader's
  std::string url_scratch_;
};

}  // namespace orv::merge
