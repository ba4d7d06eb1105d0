/*
 * Trims the statistics tables of one profile to a kept period by sending FoxPro commands through
 * one QueryServer. A caller creates the server first, then opens the profile folder, because the
 * later "use" commands depend on the default folder set there, and stores the bounds before
 * deleting. The server, the bounds and the path of the profile's database are kept between calls.
 * The deletion walks kPurgeTables in order and passes over tables that this database lacks.
 */
#include "reportserver/data/record_purge.h"

#include <charconv>
#include <filesystem>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"
#include "reportserver/data/result_source.h"
#include "shared/site_folders.h"

namespace orv::report {

namespace {

// The kind decides how the field is compared, so it must match what the table stores: ddate is a
// day text in most of these tables but a date-time in xtransact. The deletion visits the tables in
// this order.
constexpr PurgeTable kPurgeTables[] = {
    {"AuthUser", "ddate", PurgeField::kDayKey},
    {"Browser", "ddate", PurgeField::kDayKey},
    {"ecomm", "ddate", PurgeField::kDayKey},
    {"FilesErr", "ddate", PurgeField::kDayKey},
    {"FileStat", "ddate", PurgeField::kDayKey},
    {"ip", "ddate", PurgeField::kDayKey},
    {"keyword", "ddate", PurgeField::kDayKey},
    {"keywords", "ddate", PurgeField::kDayKey},
    {"lengthOfVisit", "ddate", PurgeField::kDayKey},
    {"platform", "ddate", PurgeField::kDayKey},
    {"Referer", "ddate", PurgeField::kDayKey},
    {"SearchEn", "ddate", PurgeField::kDayKey},
    {"viewspervisit", "ddate", PurgeField::kDayKey},
    {"xipcountry", "ddate", PurgeField::kDayKey},
    {"xreferer", "ddate", PurgeField::kDayKey},
    // Day tables that the deletion would otherwise leave with days the others no longer have.
    {"VisitIP", "ddate", PurgeField::kDayKey},
    {"VisitAuth", "ddate", PurgeField::kDayKey},
    {"filestatc", "ddate", PurgeField::kDayKey},
    {"WatchStats", "ddatetime", PurgeField::kDateTime},
    // Tables dated by a date-time.
    {"complete", "ddatetime", PurgeField::kDateTime},
    {"ipmain", "prevvisit", PurgeField::kDateTime},
    {"xtransact", "ddate", PurgeField::kDateTime},
};

// The whole trimmed text must be a number: " 45292 " gives 45292, while "45292.5", "-1" and an
// empty text are Invalid. A bound that was never set is empty, so it fails here instead of
// counting as day 0.
Result<std::int64_t> ParseDay(std::string_view text, std::string_view what) {
  const std::string_view t = ascii::Trim(text);
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < 0)
    return Status::Invalid("the " + std::string(what) + " of the deletion is no day number: \"" +
                           std::string(text) + "\"");
  return v;
}

std::optional<int> ParseSmallInt(std::string_view text) {
  const std::string_view t = ascii::Trim(text);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

std::span<const PurgeTable> PurgeTables() { return kPurgeTables; }

RecordPurge::RecordPurge(QueryServerFactory factory) : factory_(std::move(factory)) {}

std::string RecordPurge::MonthsAgoDayNumber(int months, const dt::Clock& clock) {
  return std::to_string(dt::WholeDays(dt::IncMonth(clock.Today(), -months)));
}

Result<std::string> RecordPurge::NextDayNumberText(std::string_view day, std::string_view month,
                                                   std::string_view year) {
  const auto d = ParseSmallInt(day);
  const auto m = ParseSmallInt(month);
  // Two digits are extended, so "24" becomes 2024; a year of any other length is taken as it is
  // and left to IsValidDate.
  std::string y_text(ascii::Trim(year));
  if (y_text.size() == 2) y_text = "20" + y_text;
  const auto y = ParseSmallInt(y_text);
  if (!d || !m || !y || !dt::IsValidDate(*y, *m, *d))
    return Status::Invalid("no such date: " + std::string(day) + "/" + std::string(month) + "/" +
                           std::string(year));
  return std::to_string(dt::DaySerialOf(*y, *m, *d) + 1);
}

Status RecordPurge::CreateDataServer() {
  // The old connection goes first, so a factory that fails leaves no server behind, and later
  // commands return Invalid instead of reaching the old one.
  ReleaseDataServer();
  if (!factory_) return Status::Io("no command server is configured");
  auto server = factory_();
  if (!server.ok())
    return Status::Io("Could not create the command server: " + server.status().message());
  server_ = std::move(*server);
  return Status::Ok();
}

void RecordPurge::ReleaseDataServer() { server_.reset(); }

Status RecordPurge::OpenProfileFolder(std::string_view base_folder, std::string_view profile) {
  // The profile name ends up in the quoted path of "set default to", where a double quote would
  // end the text early.
  if (profile.find('"') != std::string_view::npos)
    return Status::Refused("the profile name holds a double quote: " + std::string(profile));
  auto folders = shared::ResolveSiteFolders(std::filesystem::path(base_folder), profile);
  if (!folders.ok()) return folders.status();
  std::error_code ec;
  if (!std::filesystem::is_directory(folders->data, ec))
    return Status::NotFound("the profile " + std::string(profile) + " has no Data folder");
  ORV_RETURN_IF_ERROR(
      RunDataServerCommand(SqlFragment("set default to \"" + folders->data.string() + "\"")));
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("set deleted on")));
  database_file_ = folders->statistics.string();
  return Status::Ok();
}

Status RecordPurge::RunDataServerCommand(const SqlFragment& command) {
  if (server_ == nullptr) return Status::Invalid("the command server has not been created");
  return server_->RunCommand(command);
}

Result<bool> RecordPurge::TableExists(std::string_view table) {
  // Without an opened profile there is no database to ask, so the table counts as present and the
  // "use" command decides.
  if (!database_file_) return true;
  SqliteResultSource db(*database_file_);
  return db.TableExists(table);
}

Result<std::pair<std::string, std::string>> RecordPurge::GetCompleteDateRange() {
  if (server_ == nullptr) return Status::Invalid("the command server has not been created");
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("use complete")));
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("go top")));
  // str pads its result to 20 characters with 10 decimals, which is why both texts are trimmed
  // before they are returned. First and last mean the table's own record order.
  auto first = server_->Evaluate("str(ddatetime,20,10)");
  if (!first.ok()) return first.status();
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("go bottom")));
  auto last = server_->Evaluate("str(ddatetime,20,10)");
  if (!last.ok()) return last.status();
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("use")));
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("close data")));
  return std::make_pair(std::string(ascii::Trim(*first)), std::string(ascii::Trim(*last)));
}

Status RecordPurge::DeleteRecordsByDate(std::string_view direction) {
  const bool after = direction == ">";
  // The bound is checked before any table is opened. Just the one that the direction needs is
  // parsed, so the other may be unset.
  auto bound = after ? ParseDay(upper_, "upper bound") : ParseDay(lower_, "lower bound");
  if (!bound.ok()) return bound.status();
  for (const PurgeTable& t : kPurgeTables) {
    auto exists = TableExists(t.table);
    if (!exists.ok()) return exists.status();
    if (!*exists) continue;
    ORV_RETURN_IF_ERROR(
        RunDataServerCommand(SqlFragment("use " + std::string(t.table) + " exclusive")));
    SqlFragment del("delete for ");
    if (t.kind == PurgeField::kDayKey) {
      // The day key compared as a number, so its width never matters.
      del.Append("val(" + std::string(t.field) + (after ? ") > " : ") < "));
      del.AppendParam(*bound);
    } else {
      // The first moment after the upper day, or the first moment of the lower day.
      del.Append(std::string(t.field) + (after ? " >= " : " < "));
      // With a bound of 45292, ">" deletes from 45293.0 on and keeps 45292.75, while the other
      // direction deletes below 45292.0 and keeps that same moment. The day-key tables draw the
      // same line with > 45292 and < 45292.
      del.AppendParam(static_cast<double>(after ? *bound + 1 : *bound));
    }
    ORV_RETURN_IF_ERROR(RunDataServerCommand(del));
    // delete just marks the records; pack removes them for good and needs the exclusive use from
    // above. The closing use frees the table before the next one is opened.
    ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("pack")));
    ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("use")));
  }
  return Status::Ok();
}

Status RecordPurge::PackFilesReadTable() {
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("use filesread exclusive")));
  ORV_RETURN_IF_ERROR(RunDataServerCommand(SqlFragment("pack")));
  return RunDataServerCommand(SqlFragment("use"));
}

}  // namespace orv::report
