// orvprofile: adds a profile to an installation, changes fields of one, shows or lists them.
// MYPASSWORD (the log-source password) and OUTPASS (the FTP delivery password) are stored
// scrambled under the installation's keys.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/cli/command_line.h"
#include "platform/cli/nearest_names.h"
#include "platform/datetime/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/funcs.h"
#include "shared/log_source_key.h"
#include "shared/site_folders.h"
#include "tools/common/profile_names.h"
#include "tools/orvprofile/log_sources.h"
#include "tools/orvprofile/profile_fields.h"

namespace {

namespace fs = std::filesystem;

// Empty because the command, the profile name and the FIELD=VALUE words are all operands, which
// main reads by position.
constexpr std::array<orv::cli::Option, 0> kOptions{};

constexpr orv::cli::Program kProgram{
    .name = "orvprofile",
    .usage =
        "orvprofile add NAME [FIELD=VALUE]...\n"
        "orvprofile set NAME FIELD=VALUE...\n"
        "orvprofile show NAME\n"
        "orvprofile list\n"
        "orvprofile fields",
    .summary =
        "Adds a profile (one monitored site) to an installation, changes fields of one, shows\n"
        "one or lists them. add makes a profile with the new-profile values, CREATEACT=addto\n"
        "(a merge adds new log lines), and then the fields given, for example\n"
        "  orvprofile add Shop 'LOGINDIR=/var/log/nginx/access.log*'\n"
        "LOGINDIR names log files by a folder and a file mask, or a folder alone for every file\n"
        "in it; add and set check that the folder exists and say how many files match now.\n"
        "fields lists every field with its meaning; names are matched in any case. The\n"
        "installation root is ORVANTA_ROOT (default /var/lib/orvanta); run orvinit first.",
    .options = kOptions,
    .details =
        "Exit status: 0 done, 1 it could not be done (nothing is stored then), 2 a wrong call\n"
        "(an unknown command, option or profile).",
};

// main refuses a word that is not in this list before it reaches its branches, so a new command
// needs an entry here as well as a branch.
constexpr std::array<std::string_view, 5> kCommands = {"add", "set", "show", "list", "fields"};
// Fields that hold secrets: shown only as set or not.
constexpr std::array<std::string_view, 3> kSecretFields = {"MYPASSWORD", "BRNPASS", "OUTPASS"};

int Usage(std::string_view message) { return orv::cli::UsageError(kProgram, message, std::cerr); }

int Fail(const std::string& text) {
  std::fprintf(stderr, "orvprofile: %s\n", text.c_str());
  return 1;
}

// Ends with the usage status, not with 1, as the help text promises for an unknown profile. When
// the names cannot be read, the message is built from an empty list instead of failing a second
// time.
int NoSuchProfile(const fs::path& root, const std::string& name) {
  auto names = orv::tools::ProfileNames(root);
  std::cerr << "orvprofile: "
            << orv::cli::NoSuchName("profile", name,
                                    names.ok() ? *names : std::vector<std::string>())
            << "\n";
  return orv::cli::kExitUsage;
}

// The log-source password is kept scrambled under the installation's key (Control\LogSourceKey),
// the FTP delivery password under its delivery key (Control\DeliveryKey).
std::string LogSourceKeyOf(const fs::path& root) {
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  // A registry that does not open gives the built-in key, so the caller gets a key in either case
  // and has no error to handle.
  if (!registry.ok()) return std::string(orv::shared::kDefaultLogSourceKey);
  return orv::shared::LogSourceKey(**registry);
}
std::string DeliveryKeyOf(const fs::path& root) {
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  // Falls back in the same way as LogSourceKeyOf, but to the default of the delivery key; the two
  // keys are separate values.
  if (!registry.ok()) return std::string(orv::shared::kDefaultDeliveryKey);
  return orv::shared::DeliveryKey(**registry);
}

// FIELD=VALUE words as (upper-case field, value), in order; a later one of a field wins.
orv::Result<std::map<std::string, std::string>> ParseAssignments(
    const orv::xbase::Table& t, const std::vector<std::string>& words) {
  std::map<std::string, std::string> fields;
  for (const std::string& a : words) {
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) return orv::Status::Invalid("not FIELD=VALUE: " + a);
    // The upper-case name serves the table look-up, ChosenValue, which compares field names
    // exactly, and the map key. Because of it, theme=a followed by THEME=b leaves one entry, b.
    const std::string field = orv::ascii::Upper(a.substr(0, eq));
    if (!t.HasField(field)) {
      std::vector<std::string> names;
      for (const auto& f : t.def().fields()) names.push_back(f.name);
      return orv::Status::NotFound(orv::cli::NoSuchName("field", a.substr(0, eq), names));
    }
    // A value outside a field's fixed set ends the whole call here, while nothing has been written
    // yet.
    auto value = orv::tools::ChosenValue(field, a.substr(eq + 1));
    if (!value.ok()) return value.status();
    fields[field] = *value;
  }
  return fields;
}

// Checks LOGINDIR when it is given and the profile reads local folders; the value to store and
// the lines saying what matches now.
orv::Status CheckLoginDir(std::map<std::string, std::string>& fields, std::string_view method,
                          const fs::path& root, std::vector<std::string>& notes) {
  // The method comes from the caller, because it may be one given in the same command and not the
  // stored one. With a remote method LOGINDIR stays exactly as typed.
  auto given = fields.find("LOGINDIR");
  if (given == fields.end() || !orv::tools::ReadsLocalFolders(method)) return orv::Status::Ok();
  auto sources = orv::tools::CheckLogSources(given->second, root);
  if (!sources.ok()) return sources.status();
  for (const orv::tools::LogSource& s : *sources) {
    // URL entries have no folder and no count, so they get no note, but they stay in the joined
    // value below.
    if (s.folder.empty()) continue;
    notes.push_back("log files " + s.entry + ": " + std::to_string(s.matching_files) +
                    (s.matching_files == 1 ? " file matches now" : " files match now"));
  }
  given->second = orv::tools::JoinLogSources(*sources);
  return orv::Status::Ok();
}

// Stops at the first field that fails, with the earlier ones already set on the record. Undoing
// them is left to the caller: main cancels the edit when this returns an error.
orv::Status StoreFields(orv::xbase::Table& t, const std::map<std::string, std::string>& fields,
                        const fs::path& root) {
  for (const auto& [field, value] : fields) {
    // The result of an XOR can hold any byte value, so both passwords go in through SetBytes and
    // not through SetString like the other fields. Each has its own key.
    if (field == "MYPASSWORD") {
      ORV_RETURN_IF_ERROR(
          t.SetBytes(field, orv::shared::XorUnscrambleText(value, LogSourceKeyOf(root))));
      continue;
    }
    if (field == "OUTPASS") {
      ORV_RETURN_IF_ERROR(
          t.SetBytes(field, orv::shared::XorUnscrambleText(value, DeliveryKeyOf(root))));
      continue;
    }
    ORV_RETURN_IF_ERROR(t.SetString(field, value));
  }
  return orv::Status::Ok();
}

// A stored value on one line: trimmed, line breaks shown as "\n".
std::string OneLine(std::string_view value) {
  std::string out;
  for (char c : orv::ascii::Trim(value)) {
    // Dropping the carriage return makes a CR LF pair show as one \n mark.
    if (c == '\r') continue;
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

// Prints the record the table stands on, so main must have found the profile with Seek first. For
// a secret field only IsBlank is asked; its value is never fetched for printing.
int Show(const orv::xbase::Table& site) {
  for (const auto& field : site.def().fields()) {
    const bool secret =
        std::find(kSecretFields.begin(), kSecretFields.end(), field.name) != kSecretFields.end();
    const std::string value =
        secret ? (site.IsBlank(field.name) ? "" : "(set)") : OneLine(site.GetString(field.name));
    std::printf("%-11s %s\n", field.name.c_str(), value.c_str());
  }
  return 0;
}

int Fields() {
  // A string_view need not end in a zero byte, so printf gets each length, as the int that "*"
  // requires.
  for (const orv::tools::ProfileFieldMeaning& f : orv::tools::ProfileFieldMeanings())
    std::printf("%-11.*s %.*s\n", static_cast<int>(f.field.size()), f.field.data(),
                static_cast<int>(f.meaning.size()), f.meaning.data());
  return 0;
}

// main calls this before it selects the DESCRIPT tag, so the rows come in the order the table
// opens with. With no record to stand on, only the heading is printed.
int List(orv::xbase::Table& site) {
  std::printf("PROFILE\tLOGINDIR\tLAST ERROR\n");
  for (orv::Status s = site.First(); s.ok() && site.has_record() && !site.eof(); s = site.Next()) {
    std::printf("%s\t%s\t%s\n", OneLine(site.GetString("DESCRIPT")).c_str(),
                OneLine(site.GetString("LOGINDIR")).c_str(),
                OneLine(site.GetString("LASTERROR")).c_str());
  }
  return 0;
}

void PrintNotes(const std::vector<std::string>& notes) {
  for (const std::string& n : notes) std::printf("  %s\n", n.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const std::vector<std::string>& words = parsed.arguments.operands();
  if (words.empty()) return Usage("name a command: add, set, show, list or fields");
  const std::string& command = words[0];
  // Commands are compared exactly, unlike field names: "ADD" is refused.
  if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) {
    const std::vector<std::string> names(kCommands.begin(), kCommands.end());
    return Usage(orv::cli::NoSuchName("command", command, names));
  }
  const bool takes_name = command == "add" || command == "set" || command == "show";
  if (!takes_name && words.size() > 1) return Usage(command + " takes no arguments");
  // Answered before the database is opened, since the meanings are built into the program.
  if (command == "fields") return Fields();

  const fs::path root = orv::paths::InstallRoot();
  // db is declared before table, so it is destroyed after it, and the table never outlives the
  // database it was opened from.
  auto db = orv::shared::OpenDatamain(root);
  if (!db.ok()) return Fail(db.status().message() + " (run orvinit first)");
  auto table = orv::xbase::Table::Open(**db, "sSite");
  if (!table.ok()) return Fail(table.status().message());
  orv::xbase::Table& site = **table;
  if (command == "list") return List(site);

  if (words.size() < 2) return Usage("name the profile");
  const std::string name(orv::ascii::Trim(words[1]));
  if (const orv::Status ok = orv::shared::CheckProfileName(name); !ok.ok())
    return Fail(ok.message());
  // Seek looks the name up through the selected tag, so this has to come before it.
  if (!site.SelectTag("DESCRIPT").ok()) return Fail("the profile table has no DESCRIPT tag");
  const auto found = site.Seek(name);
  if (!found.ok()) return Fail(found.status().message());
  // For add a miss is the good case. For set and show the record just found becomes the one that
  // Show and Edit work on.
  if (command != "add" && !*found) return NoSuchProfile(root, name);
  if (command == "show") {
    if (words.size() > 2) return Usage("show takes one profile name");
    return Show(site);
  }

  // At least two words are certain here, so begin() + 2 is valid; for "add NAME" alone the range
  // is empty and so is the map.
  auto fields = ParseAssignments(site, {words.begin() + 2, words.end()});
  if (!fields.ok()) return Fail(fields.status().message());
  std::vector<std::string> notes;

  if (command == "add") {
    if (*found) return Fail("a profile named " + name + " exists already");
    // A merge adds the new lines of a profile's logs only with "addto".
    fields->emplace("CREATEACT", "addto");
    // There is no record to read a method from yet, so "File" stands in and LOGINDIR is checked as
    // a local folder.
    const std::string method = fields->count("METHOD") ? fields->at("METHOD") : "File";
    if (const orv::Status ok = CheckLoginDir(*fields, method, root, notes); !ok.ok())
      return Fail(ok.message());
    // The folders first: a profile row is never left without its folders.
    const orv::Status folders =
        orv::shared::CreateSiteFolders(root, name, /*keep_existing=*/true).status();
    if (!folders.ok()) return Fail(folders.message());
    orv::dt::SystemClock clock;
    // The callback fills the new record: the name first, then the given fields. An error from
    // either comes back through added.
    const orv::Status added = orv::shared::AppendProfile(site, clock, [&](orv::xbase::Table& t) {
      ORV_RETURN_IF_ERROR(t.SetString("DESCRIPT", name));
      return StoreFields(t, *fields, root);
    });
    if (!added.ok()) return Fail(added.message());
    std::printf("profile %s added\n", name.c_str());
    if (!fields->count("LOGINDIR"))
      notes.push_back("no LOGINDIR yet: a merge reads nothing for it until one is set");
    PrintNotes(notes);
    return 0;
  }

  // add may be given no fields, but a set without any would change nothing.
  if (fields->empty()) return Usage("give FIELD=VALUE to set");
  // A METHOD in the same command wins over the stored one: with METHOD=http LOGINDIR=... the
  // folder check is skipped even if the record still says File.
  const std::string method =
      fields->count("METHOD") ? fields->at("METHOD") : site.GetString("METHOD");
  if (const orv::Status ok = CheckLoginDir(*fields, method, root, notes); !ok.ok())
    return Fail(ok.message());
  // Edit, fill and Post each run only if the step before succeeded, and Cancel drops a half-filled
  // edit. LOGINDIR was checked earlier, so a missing folder never opens an edit.
  orv::Status s = site.Edit();
  if (s.ok()) s = StoreFields(site, *fields, root);
  if (s.ok()) s = site.Post();
  if (!s.ok()) {
    site.Cancel();
    return Fail(s.message());
  }
  std::printf("profile %s changed\n", name.c_str());
  PrintNotes(notes);
  return 0;
}
