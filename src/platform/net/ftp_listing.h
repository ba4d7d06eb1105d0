#pragma once
// Remote folder listings: what one entry of a listing says, and the readers of the listing forms
// servers send (the machine listing of MLSD, and the Unix and DOS forms of LIST).
//
// A listing is outside input: a line that cannot be read gives no entry (the reader returns
// nullopt), never a guess. Names are passed on as the server wrote them; the caller decides what
// a name may become locally.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::net {

enum class FtpEntryKind : std::uint8_t { kFile, kFolder, kLink, kOther };

struct FtpEntry {
  std::string name;
  FtpEntryKind kind = FtpEntryKind::kFile;
  std::optional<std::uint64_t> size_bytes;      // when the server gives it
  std::optional<std::int64_t> modified_unix_s;  // seconds since 1970, as the server gives it
  std::string owner;                            // Unix listings only
  std::string group;                            // Unix listings only
  std::string permissions;  // e.g. "rw-r--r--" (Unix listings) or the MLSD "perm" fact

  bool is_folder() const noexcept { return kind == FtpEntryKind::kFolder; }
};

// One line of an MLSD reply ("type=file;size=12;modify=20240115103000; name"). Entries of type
// "cdir" and "pdir" (the folder itself and its parent) give nullopt.
std::optional<FtpEntry> ParseMlsdLine(std::string_view line);

// One line of a LIST reply in the Unix form ("-rw-r--r-- 1 user group 12 Jan 15 10:30 name") or
// the DOS form ("01-15-24  10:30AM  12 name", "<DIR>" in place of the size for a folder).
// now_unix_s places a Unix date that carries no year: it is in the year that puts it no later
// than a day after now. The "total N" line and unreadable lines give nullopt.
std::optional<FtpEntry> ParseListLine(std::string_view line, std::int64_t now_unix_s);

// True when name matches the DOS mask: "*" any run of characters, "?" any one character, every
// other character itself ignoring ASCII case. An empty mask, "*" and "*.*" match every name.
bool MatchesDosMask(std::string_view name, std::string_view mask);

// Seconds since 1970 of a UTC calendar time; the fields are not checked beyond their ranges.
std::int64_t UnixSecondsOf(int year, int month, int day, int hour, int minute, int second);

}  // namespace orv::net
