#include "reportserver/delivery/delivery_settings.h"

#include <cstdio>

#include "base/ascii.h"
#include "platform/registry/services.h"
#include "shared/funcs.h"
#include "shared/funcs_dates.h"

namespace orv::delivery {

namespace {

std::string Trimmed(const xbase::Table& t, std::string_view field) {
  return std::string(ascii::Trim(t.GetString(field)));
}

// A bare file name: no folder part, no "..", no control character, not empty.
bool IsBareName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return name.find("..") == std::string_view::npos;
}

bool HasExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = ascii::Lower(name.substr(dot));
  for (std::string_view e : extensions)
    if (ext == e) return true;
  return false;
}

}  // namespace

std::string ScheduleKey(std::int64_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "%012lld", static_cast<long long>(number));
  return text;
}

Status LocateSchedule(xbase::Table& schedule, std::int64_t number) {
  if (!schedule.is_open()) return Status::Invalid("the schedule table is not open");
  if (number == 0) return Status::Ok();
  Result<bool> found = schedule.Locate("DUMMY", ScheduleKey(number));
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("no schedule " + ScheduleKey(number));
  return Status::Ok();
}

DeliverySettings ReadDeliverySettings(const xbase::Table& profile, const xbase::Table* schedule,
                                      std::string_view site_name, dt::DateTime now,
                                      std::string_view delivery_key) {
  const xbase::Table& source = schedule != nullptr ? *schedule : profile;
  DeliverySettings s;
  s.output_kind = source.GetString("OUTPUTTO");
  s.target = shared::ExpandNameMacros(Trimmed(source, "RESULTSTO"), site_name, now);
  s.ftp_host = Trimmed(source, "OUTPUTSITE");
  s.ftp_user = Trimmed(source, "OUTLOGIN");
  s.ftp_password = shared::XorUnscrambleText(source.GetBytes("OUTPASS"), delivery_key);
  s.report_format = Trimmed(source, "REPFORMAT");
  s.mail_text = profile.GetString("EMAILTEXT");
  const std::int64_t port = profile.GetInt("FTPPORT");
  s.ftp_port = port <= 0 || port > 65535 ? 21 : static_cast<int>(port);
  s.start_page = CheckedStartPage(Trimmed(profile, "OUTFILE"));
  s.logo = Trimmed(profile, "LOGONAME");
  s.assume_connection = profile.GetBool("ASSUMECONN");
  return s;
}

bool IsWordFormat(std::string_view report_format) {
  return ascii::Upper(ascii::Trim(report_format)) == "MS WORD";
}

bool IsScreenOutput(std::string_view output_kind) {
  return output_kind == kOutputScreen || ascii::Trim(output_kind).empty();
}

std::string CheckedStartPage(std::string_view out_file) {
  const std::string_view name = ascii::Trim(out_file);
  if (IsBareName(name) && HasExtension(name, {".htm", ".html"})) return std::string(name);
  return "default.htm";
}

std::string CheckedLogoName(std::string_view logo_name) {
  std::string_view name = ascii::Trim(logo_name);
  // A stored Windows path keeps its file name only.
  const std::size_t cut = name.find_last_of("\\/");
  if (cut != std::string_view::npos) name = name.substr(cut + 1);
  if (IsBareName(name) && HasExtension(name, {".gif", ".png", ".jpg", ".jpeg", ".bmp"}))
    return std::string(name);
  return {};
}

}  // namespace orv::delivery
