#include "mergemonitor/engine/tfrmbreakdown.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "mergemonitor/core/file_facts.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/data/address_names.h"
#include "mergemonitor/data/profile_lists.h"
#include "mergemonitor/engine/profile_settings.h"
#include "mergemonitor/engine/thread_plan.h"
#include "mergemonitor/status/status_values.h"
#include "platform/datetime/format.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

bool MethodIs(std::string_view method, std::string_view name) {
  return ascii::EqualsIgnoreCase(method, name);
}

// How long a file must have been left alone before a last line without its line end is taken as
// complete.
constexpr auto kLastLineSettleTime = std::chrono::seconds(60);

// Whether the last line of `path` may still be being written: the file was written within the
// settle time. A file left alone longer ends there for good (a rotated log, one copied whole),
// and the copies unpacked or fetched into the profile's extract folder are whole files.
bool LastLineMayStillGrow(const fs::path& path, const fs::path& extract_folder) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(path, ec).parent_path();
  if (!ec && folder == fs::weakly_canonical(extract_folder, ec)) return false;
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec) return false;
  return fs::file_time_type::clock::now() - written < kLastLineSettleTime;
}

}  // namespace

TfrmBreakdown::TfrmBreakdown(MergeContext& ctx, BreakdownDriver& driver, TDM4& tables,
                             UnknownDatePrompt& prompt, std::vector<std::string> skip_strings,
                             agg::ClientDirectory* clients)
    : ctx_(ctx),
      driver_(driver),
      tables_(tables),
      prompt_(prompt),
      skip_strings_(std::move(skip_strings)),
      clients_(clients) {
  run_started_ = ctx_.clock.Now();
}

TfrmBreakdown::~TfrmBreakdown() { ReleaseTables(); }

void TfrmBreakdown::NoteFailure(std::string text) { driver_.ReportProfileError(text); }

void TfrmBreakdown::LoadProfileSettings() {
  std::string failure;
  const ExtensionLists lists = ReadExtensionLists(ctx_.install_folder, &failure);
  if (!failure.empty()) NoteFailure("the lookup lists cannot be read: " + failure);
  settings_ = std::make_unique<ProfileSettings>(
      ReadProfileSettings(ctx_.sites, driver_.Folders().data, lists));
  run_settings_ = settings_->run;
  run_settings_.visit_timeout_minutes = visit_length_minutes_;
  run_settings_.spider_address = ctx_.settings.ReadSetting(kControl, status::kSpiderAddress, "");
  // Control\MergeThreads 1 keeps the save on one thread too; more lends it a few helpers (after
  // the lines, when the line threads are idle). The complete log is written while the lines are
  // read only where the plan of the line threads gives it a thread; the client statistics' past
  // days too (their writer's work is a tenth of the complete log's, beside it).
  run_settings_.save_helpers = std::clamp(ctx_.state.merge_threads - 1, 0, 3);
  run_settings_.complete_early_write =
      PlanMergeThreads(ctx_.state.merge_threads, 0).complete_writer;
  run_settings_.ip_early_write = run_settings_.complete_early_write;
  checks_.page_types = DottedList(settings_->page_types);
  checks_.interactive = run_settings_.interactive;
  // The lookup lists the aggregators use (search engines, host categories).
  if (const Status loaded = lookups_.Load(ctx_.install_folder); !loaded.ok())
    ctx_.notices.Inform("A lookup list could not be read: " + loaded.message());
  checks_.filters.Load(settings_->filters);
  parser_ = std::make_unique<LineParser>(settings_->parser, &cookies_, &relayed_prompt_);
  parser_->set_prompt_suppressed(ctx_.state.unknown_date_prompt_off);
  const std::string& cookie_file = settings_->parser.cookie_file;
  if (settings_->parser.uses_cookies && fs::exists(cookie_file)) {
    const Status loaded = cookies_.LoadFromFile(cookie_file);
    if (!loaded.ok()) NoteFailure("the cookie list could not be read: " + loaded.message());
  }
}

Status TfrmBreakdown::EnsureRun() {
  if (!settings_) LoadProfileSettings();
  if (!tables_.is_open()) {
    ORV_RETURN_IF_ERROR(tables_.OpenAll(driver_.Folders().data));
  }
  xbase::Database* db = tables_.database();
  if (FilesRead() == nullptr) return Status::NotFound("the resume table FilesRead is not open");
  if (aggregators_ && aggregators_db_ == db) return Status::Ok();
  // The watches and conversion pages of the profile's statistics set.
  if (auto watches = ReadWatchRows(tables_); watches.ok()) {
    watches_.Load(*watches);
  } else {
    NoteFailure("the watches cannot be read: " + watches.status().message());
  }
  if (auto pages = ReadConversionRows(tables_); pages.ok()) {
    conversions_.Load(*pages);
  } else {
    NoteFailure("the conversion pages cannot be read: " + pages.status().message());
  }
  client_label_.Bind(nullptr);
  aggregators_.reset();
  if (!profile_notes_) profile_notes_ = std::make_unique<ProfileRowNotes>(ctx_.sites);
  run_ctx_ = agg::RunContext{
      db,        &run_settings_,      &breakdown_state_, clients_, &lookups_.search_engines(),
      &lookups_, profile_notes_.get()};
  auto set = agg::AggregatorSet::Create(run_ctx_);
  if (!set.ok()) return set.status();
  aggregators_ = std::move(*set);
  client_label_.Bind(aggregators_->Get<agg::TfrmIPClients>(agg::AggId::kIPClients));
  aggregators_->SetProfileLists(conversions_.empty() ? nullptr : &conversions_, &watches_);
  aggregators_db_ = db;
  return Status::Ok();
}

void TfrmBreakdown::ReleaseTables() {
  if (aggregators_) aggregators_->ClearAll();
  client_label_.Bind(nullptr);
  aggregators_.reset();
  aggregators_db_ = nullptr;
  resume_.DropPending();
}

void TfrmBreakdown::ResetAggregators() {
  if (aggregators_) aggregators_->ClearAll();
  resume_.DropPending();
  stretch_start_ = stretch_end_ = 0;
}

bool TfrmBreakdown::HasResumeRow(const std::string& path) {
  if (!EnsureRun().ok()) return false;
  const auto claim = resume_.Find(*FilesRead(), path);
  return claim.ok() && claim->row.has_value();
}

Status TfrmBreakdown::RenameResumeRow(const std::string& from, const std::string& to) {
  ORV_RETURN_IF_ERROR(EnsureRun());
  return resume_.Rename(*FilesRead(), from, to);
}

std::int64_t TfrmBreakdown::ProcessFile(const std::string& path, int number, int count) {
  // A referrer or agent log of split logs is read with its access log: nothing to show for it.
  if (EnsureRun().ok() && settings_->multi_logs &&
      IsSplitLogCompanionName(fs::path(path).filename().string()))
    return 0;
  std::string bracket = std::to_string(number) + " of " + std::to_string(count);
  if (bracket.size() > 100) bracket.resize(100);
  driver_.ShowStatus("Processing " + fs::path(path).filename().string() + " (" + bracket + ")");
  driver_.SendProgress(path, progress_code::kCurrentFile);
  status::WriteCurrentFile(ctx_.settings, path);
  const std::int64_t result = ReadLogFile(path);
  status::WriteCurrentFile(ctx_.settings, "");
  return result;
}

std::int64_t TfrmBreakdown::ReadLogFile(const std::string& path) {
  if (const Status ready = EnsureRun(); !ready.ok()) {
    NoteFailure("the statistics tables cannot be opened: " + ready.message());
    driver_.SetStopped();
    return 0;
  }
  // The referrer and agent logs of split logs are read beside their access log only.
  if (settings_->multi_logs && IsSplitLogCompanionName(fs::path(path).filename().string()))
    return 0;
  Result<ResumeRows::Claim> claim = resume_.Find(*FilesRead(), path);
  if (!claim.ok()) {
    NoteFailure("the resume table cannot be read: " + claim.status().message());
    driver_.SetStopped();
    return 0;
  }
  const std::optional<ResumeRows::Row>& row = claim->row;

  std::int64_t offset_bytes = 0;
  std::string q_values;
  std::string companions_text;
  if (row) {
    offset_bytes = row->bytes_read;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && static_cast<std::int64_t>(size) < offset_bytes) {
      // The file is shorter than what was read of it: it was replaced under the same name and is
      // read again from its start.
      offset_bytes = 0;
    } else {
      const NulTailCheck tail =
          CheckNulTail(path, MethodIs(settings_->method, "AutoResumeFTP"), offset_bytes);
      if (!tail.data_follows) return 0;
      q_values = row->q_values;
      companions_text = row->companions;
    }
  } else {
    resume_.SetPending(*claim, 0, std::nullopt);
  }

  const Status opened = reader_.OpenLog(path, offset_bytes);
  if (!opened.ok()) {
    NoteFailure("Could not read from file: " + path);
    SetLastError("Could not read from file: " + path);
    return -1;
  }
  reader_.HoldUnendedLastLine(LastLineMayStillGrow(path, driver_.Folders().extract));
  latest_file_time_ = std::max(latest_file_time_, LocalWriteTimeOf(path));
  parser_->BeginFile(path);
  resumed_ = offset_bytes > 0;
  if (resumed_) PrimeParser(path, offset_bytes, q_values);
  OpenCompanions(path, offset_bytes, companions_text);

  const FileCounts before{.bad_dates = parser_->BadDateCount(),
                          .failed = parser_->FailedLineCount(),
                          .left_out = parser_->DroppedLineCount()};
  std::int64_t result = 0;
  try {
    result = ScanLines(path);
  } catch (const std::exception& e) {
    // The lines before the failure stay in memory and are saved with their position; the
    // failure itself is reported.
    NoteFailure("the breakdown of " + path + " failed: " + e.what());
  }
  ReportDroppedLines(path, before);
  ReportFileWithoutLines(path);
  if (reader_.HeldBytes() > 0 && !driver_.Stopped())
    driver_.SendProgress(driver_.ProfileName() + ": " + fs::path(path).filename().string() +
                             ": the last line has no line end yet; it is read when it is complete",
                         progress_code::kInfoBox);
  RunState::ProfileTally& tally = ctx_.state.tally;
  ++tally.files;
  tally.lines_read += last_file_.lines_read;
  tally.counted += last_file_.lines_counted;
  tally.dropped += last_file_.lines_dropped - last_file_.no_status;
  tally.no_status += last_file_.no_status;
  tally.not_recognised += last_file_.parser_dropped();

  // An FTP service's log keeps no position: nothing of it was taken, and it is skipped again.
  const std::int64_t position =
      last_file_.ftp_log ? 0 : scan_position_.value_or(reader_.LinePosition());
  if (position > 0) {
    std::optional<std::string> map_text;
    if (parser_->LogFormat() != kFormatUnknown) map_text = ColumnMapText(parser_->column_map());
    std::optional<std::string> companions_at;
    if (companions_.active()) {
      companions_at = companions_.Position().Text();
      // The companions' own rows show how far each has been read.
      if (companions_.agent_open())
        KeepCompanionPosition(companion_paths_->agent, companions_.agent_read_offset());
      if (companions_.referer_open())
        KeepCompanionPosition(companion_paths_->referer, companions_.referer_read_offset());
    }
    resume_.SetPending(*claim, position, std::move(map_text), std::move(companions_at));
  }
  companions_.Close();
  ctx_.state.unknown_date_prompt_off = parser_->prompt_suppressed();
  last_position_ = position;
  const Status closed = reader_.CloseLog(driver_.Folders().data);
  if (!closed.ok()) NoteFailure(closed.message());
  return result;
}

void TfrmBreakdown::KeepCompanionPosition(const std::string& path, std::int64_t bytes_read) {
  Result<ResumeRows::Claim> claim = resume_.Find(*FilesRead(), path);
  if (!claim.ok()) {
    NoteFailure("the resume table cannot be read: " + claim.status().message());
    return;
  }
  resume_.SetPending(*claim, bytes_read, std::nullopt);
}

void TfrmBreakdown::ReportDroppedLines(const std::string& path, const FileCounts& before) {
  last_file_.bad_dates = parser_->BadDateCount() - before.bad_dates;
  last_file_.failed = parser_->FailedLineCount() - before.failed;
  last_file_.left_out = parser_->DroppedLineCount() - before.left_out;
  // Every line a rule drops, the parser's and the statistics' (not those the profile's filters
  // leave out on purpose).
  const std::int64_t dropped = last_file_.parser_dropped() + last_file_.no_status;
  if (dropped <= 0) return;
  std::string text = driver_.ProfileName() + ": " + fs::path(path).filename().string() + ": " +
                     std::to_string(dropped) + " of " + std::to_string(last_file_.lines_read) +
                     " lines dropped (";
  const char* separator = "";
  const auto part = [&](std::int64_t count, std::string_view why) {
    if (count <= 0) return;
    text += separator;
    text += std::to_string(count);
    text += ' ';
    text += why;
    separator = ", ";
  };
  part(last_file_.bad_dates, "without a readable date");
  part(last_file_.failed, "that could not be parsed");
  part(last_file_.left_out, "of a kind the log format leaves out");
  part(last_file_.no_status, "without a status or date that the statistics count");
  text += ')';
  driver_.SendProgress(text, progress_code::kInfoBox);
}

void TfrmBreakdown::ReportFileWithoutLines(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  std::string text;
  if (last_file_.ftp_log) {
    text = name + " is the log of an FTP service, not of web traffic: the file is skipped";
  } else if (last_file_.lines_counted == 0 &&
             last_file_.parser_dropped() + last_file_.no_status > 0 && !driver_.Stopped()) {
    // Lines the profile's filters left out, header lines and a last line that waits for its
    // line end are no failure of the file; lines of no usable form are.
    text = "No line of " + name + " was counted: " +
           std::to_string(last_file_.parser_dropped() + last_file_.lines_dropped) + " of " +
           std::to_string(last_file_.lines_read) + " lines dropped";
    if (!settings_->multi_logs && IsSplitLogCompanionName(name))
      text +=
          " (it looks like the agent or referer log of NCSA split logs, which is read with "
          "its access log when the profile's MULTILOGS is true)";
  } else {
    return;
  }
  SetLastError(text);
  NoteFailure(text);  // the day log, and LastError at the end of the profile
}

void TfrmBreakdown::PrimeParser(const std::string& path, std::int64_t offset_bytes,
                                const std::string& q_values) {
  // The column map text keeps the columns, not what detection set beside them (the date order,
  // the column shift, the header date): those come from the file's first lines, read again here
  // without counting anything, up to the first data line before the resume position.
  LogReader primer;
  if (primer.OpenLog(path, 0).ok()) {
    TMyInfo scratch;
    for (int line_idx = 0; line_idx < 64 && primer.LinePosition() < offset_bytes; ++line_idx) {
      const NextLineResult next = primer.NextLine();
      if (next == NextLineResult::kSkipped) continue;
      if (next != NextLineResult::kLine || primer.LinePosition() > offset_bytes) break;
      if (line_idx < 8) parser_->TestEarlySigns(primer.line());
      scratch.Reset();
      if (parser_->ParseLine(primer.line(), scratch) == ParseResult::kLine) break;
    }
    primer.CloseLog(driver_.Folders().data).IgnoreOnPurpose();  // nothing of the primer is kept
  }
  // The map in force at the resume position (a W3C header met in mid-file included).
  if (!ascii::Trim(q_values).empty()) SetColumnMap(parser_->column_map(), q_values);
}

void TfrmBreakdown::OpenCompanions(const std::string& path, std::int64_t offset_bytes,
                                   const std::string& stored_position) {
  companions_.Close();
  companion_paths_.reset();
  if (!settings_->multi_logs) return;
  companion_paths_ = SplitLogCompanions(path);
  if (!companion_paths_) return;
  std::optional<SplitLogPosition> from;
  if (offset_bytes == 0) from = SplitLogPosition{};
  if (!from) from = SplitLogPosition::Parse(stored_position);
  const Status opened = companions_.Open(*companion_paths_, from.value_or(SplitLogPosition{}));
  if (!opened.ok()) NoteFailure(opened.message());
  if (from || !companions_.active()) return;
  // A resumed access file without a stored position of its companions (read before split logs
  // were switched on): the join is run again over the lines already read, counting nothing, so
  // the companions stand where those lines leave them.
  LogReader replay;
  if (!replay.OpenLog(path, 0).ok()) return;
  while (replay.LinePosition() < offset_bytes) {
    const NextLineResult next = replay.NextLine();
    if (next == NextLineResult::kSkipped) continue;
    if (next != NextLineResult::kLine || replay.LinePosition() > offset_bytes) break;
    companions_.Take(replay.line().text);
  }
  replay.CloseLog(driver_.Folders().data).IgnoreOnPurpose();  // nothing of the replay is kept
}

void TfrmBreakdown::SaveData() {
  driver_.ShowStatus("Saving data...");
  if (profile_notes_ && !profile_notes_->last_failure().ok())
    NoteFailure("the profile's referrer flag could not be saved: " +
                profile_notes_->last_failure().message());
  if (!tables_.is_open() || !aggregators_ || FilesRead() == nullptr) {
    resume_.DropPending();
    return;
  }
  Status saved = aggregators_->EnsureWriteTransaction();
  if (saved.ok()) {
    saved = aggregators_->Save([this](xbase::Database&) {
      ORV_RETURN_IF_ERROR(resume_.Write(*FilesRead()));
      return WriteStretch();
    });
  }
  if (!saved.ok()) {
    // Rolled back: the tables and resume rows are as before; the lines are read again.
    resume_.DropPending();
    NoteFailure("the statistics could not be saved: " + saved.message());
    stretch_start_ = stretch_end_ = 0;
    return;
  }
  stretch_start_ = stretch_end_ = 0;
  UpdateProfileDates();
  ResolveClientNames();
}

void TfrmBreakdown::ResolveClientNames() {
  if (address_names_ == nullptr || tables_.database() == nullptr) return;
  const Result<int> resolved = address_names_->ResolveAddresses(*tables_.database());
  if (!resolved.ok())
    NoteFailure("the client addresses could not be resolved: " + resolved.status().message());
}

Status TfrmBreakdown::WriteStretch() {
  if (stretch_start_ <= 0) return Status::Ok();
  xbase::Table* contents = tables_.table("Contents");
  if (contents == nullptr) return Status::NotFound("the table Contents is not open");
  xbase::Table& t = *contents;
  ORV_RETURN_IF_ERROR(t.First());
  if (t.has_record()) {
    ORV_RETURN_IF_ERROR(t.Edit());
  } else {
    ORV_RETURN_IF_ERROR(t.Append());
  }
  ORV_RETURN_IF_ERROR(t.SetDouble("STARTMIN", stretch_start_));
  ORV_RETURN_IF_ERROR(t.SetDouble("ENDMIN", stretch_end_ > 0 ? stretch_end_ : stretch_start_));
  return t.Post();
}

void TfrmBreakdown::UpdateProfileDates() {
  xbase::Database* db = tables_.database();
  ProfileTable& sites = ctx_.sites;
  if (db == nullptr || !sites.IsOpen() || sites.Eof()) return;
  double first = 0;
  double last = 0;
  {
    // The first and last live record on the DDATETIME tag: two short index walks, where a
    // MIN/MAX under the deleted-flag condition would read the whole complete log.
    auto stmt = db->Query(
        "SELECT (SELECT DDATETIME FROM Complete WHERE DDATETIME IS NOT NULL AND _DELETED = 0 "
        "ORDER BY DDATETIME LIMIT 1), (SELECT DDATETIME FROM Complete WHERE DDATETIME IS NOT NULL "
        "AND _DELETED = 0 ORDER BY DDATETIME DESC LIMIT 1)");
    if (!stmt.ok()) return;
    if (stmt->Step().value_or(false)) {
      first = stmt->Real(0);
      last = stmt->Real(1);
    }
  }
  const bool was_editing = sites.Editing();
  if (!was_editing && !sites.Edit().ok()) return;
  Status s;
  if (first > 0) {
    const double stored_first = sites.GetNumber("FirstDate");
    if (stored_first > first || stored_first < 10000) s = sites.SetNumber("FirstDate", first);
  }
  if (s.ok() && (last > 0 || latest_file_time_ > 0))
    s = sites.SetNumber("LastDate", std::max(last, latest_file_time_));
  if (s.ok() && run_started_ > sites.GetNumber("LastUpdate")) {
    s = sites.SetNumber("LastUpdate", run_started_);
    if (s.ok()) s = sites.SetNumber("LastPInFil", static_cast<double>(last_position_));
  }
  if (s.ok()) s = sites.Post();
  if (!s.ok()) NoteFailure("the profile's dates could not be saved: " + s.message());
  if (was_editing && !sites.Editing()) sites.Edit().IgnoreOnPurpose();  // the merge run posts it
}

void TfrmBreakdown::FinishProfile() {
  ctx_.pump.ProcessMessages();
  if (!driver_.Stopped()) driver_.SendProgress("Ready", progress_code::kReady);
}

void TfrmBreakdown::SaveCookies() {
  if (!settings_ || !settings_->parser.uses_cookies) return;
  const Status saved = cookies_.SaveToFile(settings_->parser.cookie_file);
  if (!saved.ok()) NoteFailure("the cookie list could not be saved: " + saved.message());
}

void TfrmBreakdown::SetLastError(std::string_view message) {
  ProfileTable& sites = ctx_.sites;
  if (!sites.IsOpen() || sites.Eof()) return;
  const bool was_editing = sites.Editing();
  if (!was_editing && !sites.Edit().ok()) return;
  const dt::DateTime now = ctx_.clock.Now();
  std::string text;
  if (!message.empty())
    text = dt::FormatDateTime(dt::kErrorStampFormat, now) + ": " + std::string(message);
  Status s = sites.SetString("LastError", text);
  if (s.ok()) s = sites.SetNumber("LastScan", now);
  if (s.ok()) s = sites.Post();
  if (s.ok()) s = sites.Edit();
  if (!s.ok()) NoteFailure("the profile row could not be saved: " + s.message());
}

}  // namespace orv::merge
