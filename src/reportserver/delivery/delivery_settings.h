#pragma once
// Where a report run goes: the delivery settings of a run, read from the schedule record (a
// scheduled run) or the profile record (a direct run), and the checks they pass before use.
//
// Secrets. The FTP password (OutPass) and the mail password (global EPassword) are kept
// scrambled; they are turned back into text with the installation's delivery key, the setting
// Control\DeliveryKey, whose default is the key built into the programs that store them. They are
// never logged or sent on the status channel.
//
// Names. The start page (profile OutFile) is a bare ".htm"/".html" file name, else "default.htm";
// the logo (profile LogoName) is a bare image file name, looked up in the base folder's image
// folders only, never any other file of the server.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/registry.h"
#include "platform/xbase/table.h"
#include "shared/log_source_key.h"

namespace orv::delivery {

// The output kinds a run is delivered by (compared exactly; any other text copies to a folder).
inline constexpr std::string_view kOutputEmail = "EMail Report";
inline constexpr std::string_view kOutputFtp = "Send Report via FTP";
inline constexpr std::string_view kOutputMainScreen = "Return Control to Main Screen";
inline constexpr std::string_view kOutputScreen = "Show Report on Screen";

using shared::DeliveryKey;
using shared::kDefaultDeliveryKey;
using shared::kDeliveryKeySetting;

struct DeliverySettings {
  std::string output_kind;  // as stored (the kinds compare exactly; blanks mean the screen)
  std::string target;       // recipient, remote folder or copy target, name macros expanded
  std::string ftp_host;
  std::string ftp_user;
  std::string ftp_password;  // in clear, for the upload only
  int ftp_port = 21;         // 0 in the record means 21
  bool ftp_passive = true;
  std::string report_format;  // trimmed
  std::string mail_text;      // always the profile's emailtext
  std::string start_page;     // checked bare name, "default.htm" when empty or unfit
  std::string logo;           // profile LogoName, trimmed
  bool assume_connection = false;
};

// The Dummy key of schedule number n: twelve digits with leading zeros.
std::string ScheduleKey(std::int64_t number);
// Moves the (open) schedule table to the record of `number`; number 0 keeps the current record.
// NotFound when no record has that key.
Status LocateSchedule(xbase::Table& schedule, std::int64_t number);

// The settings of a run. `schedule` is the schedule table on the run's record for a scheduled run,
// null for a direct run (which never reads it).
DeliverySettings ReadDeliverySettings(const xbase::Table& profile, const xbase::Table* schedule,
                                      std::string_view site_name, dt::DateTime now,
                                      std::string_view delivery_key);

// "MS WORD" in any case, after trimming.
bool IsWordFormat(std::string_view report_format);
// The output kind is the screen: "Show Report on Screen" or only blanks.
bool IsScreenOutput(std::string_view output_kind);

// A bare ".htm"/".html" file name (no folder, no "..", no control character), else "default.htm".
std::string CheckedStartPage(std::string_view out_file);
// The logo's bare file name when it is one with an image extension (.gif .png .jpg .jpeg .bmp),
// else "".
std::string CheckedLogoName(std::string_view logo_name);

}  // namespace orv::delivery
