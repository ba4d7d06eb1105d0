/*
 * Runs one merge, or the rebuild of one profile, from start to exit status. RunProgram secures
 * what the process needs, in the order signal pump, installation root, instance lock and registry,
 * and then calls Run. Run wires the settings, tables, engine factories and schedules together,
 * opens the profile table and hands control either to the breakdown form or to the main window's
 * timer. Failures collect in the shared run state, in the settings channel or as returned texts,
 * and are turned into one exit status at the end.
 */
#include "mergemonitor/brakkon/program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "mergemonitor/aggregators/client_directory.h"
#include "mergemonitor/brakkon/progress_lines.h"
#include "mergemonitor/brakkon/signal_pump.h"
#include "mergemonitor/core/registry_settings.h"
#include "mergemonitor/data/address_names.h"
#include "mergemonitor/engine/files_read_lookup.h"
#include "mergemonitor/engine/tdm4_tables.h"
#include "mergemonitor/engine/tfrmbreakdown.h"
#include "mergemonitor/fetch/fetch_parts.h"
#include "mergemonitor/forms/tfrmunknowndate.h"
#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/run/day_log.h"
#include "mergemonitor/run/driver_runner.h"
#include "mergemonitor/run/line_cap_text.h"
#include "mergemonitor/run/log_new_data.h"
#include "mergemonitor/run/scheduled_runs.h"
#include "mergemonitor/run/tdm_profile_table.h"
#include "mergemonitor/run/tfrmbrkdownserver.h"
#include "mergemonitor/run/tfrmmainclient3000.h"
#include "mergemonitor/run/tfrmmergeit.h"
#include "platform/datetime/clock.h"
#include "platform/datetime/format.h"
#include "platform/instance/instance_lock.h"
#include "platform/paths/paths.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/log_checkpointer.h"
#include "shared/funcs.h"
#include "shared/funcs_dates.h"
#include "shared/log_source_key.h"
#include "shared/tmdm.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;

// Errors go to standard error, apart from the log and progress lines on standard output.
void Complain(const std::string& text) { std::fprintf(stderr, "brakkon: %s\n", text.c_str()); }

// The values a run leaves behind when it ends, however it ends.
void WriteEndValues(SettingsChannel& settings, const dt::Clock& clock) {
  settings.WriteSetting(kControl, "MergeClientStopped", "True");
  settings.WriteSetting(kStatus, "Status", "Idle");
  settings.WriteSetting(kStatus, "Ended", dt::FormatDateTime(dt::kRegistryTimeFormat, clock.Now()));
  for (const char* name : {"LinesScannedSoFar", "LinesStarted", "LinesEnded", "Linesnofz",
                           "CurrentProfile", "CurrentFile", "CurrentNumber"})
    settings.WriteSetting(kStatus, name, "");
  settings.WriteSetting(kControl, "TimeBeforeNextScan", "");
  settings.WriteSetting(kStatus, "Merging", "Idle");
}

// The answer of the unknown-format prompt in an unattended run: Control\UnknownFormatAnswer,
// "Ignore" (drop the line, the default), "All" (drop and ask no more), "Abort" or "OK" (end the
// file).
ModalResult UnattendedFormatAnswer(SettingsChannel& settings) {
  // Lower-cased first, so "Abort" and "ABORT" mean the same. Any text that matches none of the
  // three tests, a misspelt one included, ends as kIgnore.
  const std::string answer =
      ascii::Lower(settings.ReadSetting(kControl, "UnknownFormatAnswer", "Ignore"));
  if (answer == "all") return ModalResult::kAll;
  if (answer == "abort") return ModalResult::kAbort;
  if (answer == "ok") return ModalResult::kOk;
  return ModalResult::kIgnore;
}

// Takes the folder from the registry, or the installation root when that value is blank, and makes
// sure it ends in a slash: "/srv/data" becomes "/srv/data/".
std::string InstallFolderOf(SettingsChannel& settings, const fs::path& root) {
  std::string folder = paths::ToSlashes(settings.ReadSetting(kControl, "InstallPath3000", ""));
  if (ascii::Trim(folder).empty()) folder = root.string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Builds the parts in order of dependency and returns the exit status. Many of the functions made
// here capture locals by reference, so the objects they use must be declared in this function and
// stay alive until the run is over. Each later object may use an earlier one, and destruction goes
// the other way round; keep that in mind when moving a declaration.
int Run(const ProgramOptions& options, SignalPump& pump, reg::Registry& registry,
        const fs::path& root) {
  RegistrySettings settings(registry);
  dt::SystemClock clock;
  const std::string install = InstallFolderOf(settings, root);
  if (!fs::is_directory(install)) {
    Complain("the install folder " + install + " does not exist");
    settings.WriteSetting(kControl, "MergeClientStopped", "True");
    return kExitFailed;
  }

  RunState state;
  DayLogNotices notices(install, clock);
  TDM tdm(clock);
  TdmProfileTable sites(tdm);
  MergeContext ctx{install, state, settings, pump, notices, clock, sites};
  MainWindowPanes panes;
  if (options.console) {
    panes.on_log_line = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      // Flushed line by line, so that a reader behind a pipe sees the log while the run goes on.
      std::fflush(stdout);
    };
  }

  TfrmUnknownDate prompt(UnattendedFormatAnswer(settings));
  // Client names and countries from the address ranges of Datamain and the country list, made
  // once the profile table is open (FormCreate).
  shared::TMDM lookups(install);
  // Still null here. The engine factory below captures this variable and address_names by
  // reference and reads them when an engine is made, so it sees what is loaded after FormCreate.
  // Either may stay null for the whole run.
  std::unique_ptr<agg::RangeClientDirectory> clients;
  // The names of the address ranges of IPMasternew, given to unresolved clients at each save step.
  std::unique_ptr<AddressNames> address_names;
  TDM4 statistics;
  Tdm4TableSet tables(statistics);
  TfrmProcessBrkdown::Parts parts;
  parts.make_engine = [&](BreakdownDriver& driver) -> std::unique_ptr<BreakdownEngine> {
    // The global exclusion filter, read again for every profile so an edit takes effect.
    std::vector<std::string> skip_strings;
    // If the filter cannot be read, the list stays empty and the engine is made all the same.
    if (auto lines = tdm.GetExcludeFilter(); lines.ok()) skip_strings = std::move(*lines);
    auto engine = std::make_unique<TfrmBreakdown>(ctx, driver, statistics, prompt,
                                                  std::move(skip_strings), clients.get());
    engine->SetAddressNames(address_names.get());
    if (auto minutes = tdm.GetVisitLength(); minutes.ok()) {
      engine->SetVisitLength(*minutes);
    } else {
      notices.Inform(
          "The visit length (VISITLEN of Datamain's Global record) cannot be read, 30 "
          "minutes are used: " +
          minutes.status().message());
    }
    return engine;
  };
  parts.expand_macros = [&](std::string_view entry, std::string_view profile) {
    return shared::ExpandNameMacros(entry, profile, clock.Now());
  };
  parts.make_downloader = [&](BreakdownDriver& driver) {
    return MakeFtpLogDownloader(driver, [&clock](std::string_view entry, std::string_view profile) {
      return shared::ExpandNameMacros(entry, profile, clock.Now());
    });
  };
  parts.make_extractor = [](BreakdownDriver& driver) { return MakeLogArchiveExtractor(driver); };
  // Read once and copied into the function, so unscrambling a profile's password needs no further
  // registry access.
  const std::string log_source_key = shared::LogSourceKey(registry);
  parts.unscramble_password = [log_source_key](std::string_view stored) {
    return shared::XorUnscrambleText(stored, log_source_key);
  };

  TfrmMainClient3000 main_window(ctx, panes);
  DriverRunner runner(ctx, tables, parts);
  FilesReadLookup resume;
  LogNewDataTest new_data;
  TfrmMergeIt merge(ctx, main_window, runner, resume, new_data);
  // The due schedules of Datamain: each merged as its row says, then its report run by the
  // report server program beside this one.
  ScheduledRuns schedules(
      ctx, {.schedule_table = [&tdm] { return tdm.table("Schedule"); },
            .merge =
                [&runner](const std::string& profile, double last_update,
                          const DriverRunner::ScheduleRow& row, ProgressSink& receiver) {
                  return runner.RunScheduledDriver(profile, last_update, row, receiver);
                },
            .report =
                [&](const ScheduledReport& report) {
                  return StartScheduledReport(paths::ProgramFolder() / "velmira", root, install,
                                              report, clock);
                }});
  merge.SetScheduledRuns(&schedules);
  // The handlers refer to locals of this function, while the pump belongs to RunProgram and lives
  // longer, so the pump must not process a signal once Run has returned. They are set before the
  // timer starts, because its wait function is what processes signals.
  pump.set_handlers({
      .quit = [&] { main_window.OnQuitMessage(merge); },
      .stop_and_exit = [&] { main_window.QuitMessageClick(merge); },
      .end_session = [&] { main_window.OnQueryEndSession(merge); },
  });

  int exit_status = kExitOk;
  try {
    // Has to come before the loads below, which need the open database. On failure the end values
    // are still written, so the registry does not go on showing a running merge.
    const Status created = main_window.FormCreate();
    if (!created.ok()) {
      Complain("the profile table cannot be opened: " + created.message());
      notices.Inform("Error: the profile table cannot be opened: " + created.message());
      main_window.FormDestroy();
      WriteEndValues(settings, clock);
      return kExitFailed;
    }
    // The country table is loaded first because the directory is built with lookups. The directory
    // is optional: if either step fails, clients stays null and the run goes on.
    if (tdm.database() != nullptr && lookups.LoadCountryTable().ok()) {
      auto directory = agg::RangeClientDirectory::FromDatamain(*tdm.database(), lookups);
      if (directory.ok()) {
        clients = std::move(*directory);
      } else {
        notices.Inform("Error: the address ranges cannot be read: " + directory.status().message());
      }
    }
    if (tdm.database() != nullptr) {
      auto ranges = AddressNames::LoadRanges(*tdm.database());
      if (ranges.ok()) {
        // Also optional: when the ranges cannot be read, a notice is written, the pointer stays
        // null and the merge still runs.
        address_names =
            std::make_unique<AddressNames>(std::move(*ranges), shared::DefaultStoredValueKey());
      } else {
        notices.Inform("Error: the address names cannot be read: " + ranges.status().message());
      }
    }
    if (options.breakdown) {
      TfrmBrkdownServer form(ctx, tables, parts);
      form.profile = options.breakdown_profile;
      ProgressLines progress;
      form.on_line = [&progress](std::string_view message) {
        const std::string line = progress.Line(message);
        // An empty result means that this message has no line to print.
        if (line.empty()) return;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      };
      // The rebuild runs within this call, and an empty text means success.
      const std::string error = form.Button1Click();
      if (!error.empty()) {
        Complain(error);
        exit_status = kExitFailed;
      }
      if (state.line_cap_reached) {
        // A rebuild cut short by the cap is no finished rebuild: the merge runs add the rest.
        const std::string cap =
            LineCapText(options.breakdown_profile, state) + "; a merge run goes on from there";
        Complain(cap);
        notices.Inform(cap);
        // The line cap only replaces a clean status. A rebuild that both failed and reached the
        // cap keeps kExitFailed.
        if (exit_status == kExitOk) exit_status = kExitLinesLeft;
      }
      WriteEndValues(settings, clock);
    } else {
      // Timer1: its first tick runs at once (the form's interval is the wait between ticks, which
      // the merging service keeps); a stop request already delivered ends the program without a
      // run.
      main_window.RunTimer(merge, [&pump](int timeout_ms) { pump.WaitAndProcess(timeout_ms); });
      WriteEndValues(settings, clock);
      for (const std::string& failure : state.failures) Complain(failure);
      // A failed profile outranks a capped one: with one of each, the status is kExitFailed, and
      // kExitLinesLeft is given only when no profile failed.
      if (!state.failures.empty())
        exit_status = kExitFailed;
      else if (!state.capped_profiles.empty())
        exit_status = kExitLinesLeft;
    }
    main_window.FormDestroy();
    // Checked after WriteEndValues in both branches, so a failure to store the end values is
    // caught as well. It also outranks the line cap: kExitLinesLeft becomes kExitFailed here.
    if (!settings.write_failure().empty()) {
      Complain(settings.write_failure());
      notices.Inform("Error: " + settings.write_failure());
      if (exit_status == kExitOk || exit_status == kExitLinesLeft) exit_status = kExitFailed;
    }
  } catch (const std::exception& e) {
    Complain(std::string("the run failed: ") + e.what());
    notices.Inform(std::string("Error: the run failed: ") + e.what());
    // The exception skipped the calls above, so the end values are written here too; otherwise the
    // registry would keep the status of a run in progress.
    WriteEndValues(settings, clock);
    exit_status = kExitFailed;
  } catch (...) {
    Complain("the run failed");
    WriteEndValues(settings, clock);
    exit_status = kExitFailed;
  }
  return exit_status;
}

}  // namespace

// Each step returns early with a message when it fails, and no exception leaves the function. The
// lock is taken before the registry is opened, so a second instance ends without touching the
// registry values of the running one. Being declared earlier, the lock object also outlives the
// registry and its checkpointer.
int RunProgram(const ProgramOptions& options) {
  try {
    auto pump = SignalPump::Create();
    if (!pump.ok()) {
      Complain(pump.status().message());
      return kExitFailed;
    }
    const fs::path root = paths::InstallRoot();
    if (!fs::is_directory(root)) {
      Complain("the installation root " + root.string() + " does not exist");
      return kExitFailed;
    }
    auto lock = instance::InstanceLock::Acquire((root / "brakkon.lock").string());
    if (!lock.ok()) {
      Complain(lock.status().message());
      // Only a lock held by another instance gives kExitRunning; other errors, such as a lock file
      // that cannot be created, give kExitFailed.
      return lock.status().code() == Code::kBusy ? kExitRunning : kExitFailed;
    }
    // The registry's log is copied into its file on a thread of its own (the progress values are
    // written from the engine's thread); declared first, it ends after the registry is closed.
    xbase::LogCheckpointer registry_log;
    auto registry = reg::SqliteRegistry::OpenAtRoot(
        root, {.copy_log = [&registry_log](const fs::path& file, std::function<void()> copied) {
          // Only hands the copy over to the checkpointer, together with the callback to be called
          // when it is done.
          registry_log.Checkpoint(file, std::string(), std::move(copied));
        }});
    if (!registry.ok()) {
      Complain("the registry cannot be opened: " + registry.status().message());
      return kExitFailed;
    }
    return Run(options, **pump, **registry, root);
  } catch (const std::exception& e) {
    // Run catches what is thrown during the merge itself; this catches the set-up here and the
    // part of Run before its own try block.
    Complain(std::string("the program failed: ") + e.what());
    return kExitFailed;
  } catch (...) {
    Complain("the program failed");
    return kExitFailed;
  }
}

}  // namespace orv::merge
