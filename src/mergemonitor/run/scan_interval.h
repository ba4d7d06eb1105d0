#pragma once
// The scan-interval list of the main window and the start-up settings it normalises.

#include <array>
#include <string>
#include <string_view>

namespace orv::merge {

struct ScanIntervalItem {
  const char* label;
  const char* seconds;  // as stored in Control\LogScanIntervalSeconds
};

// The list in its order; it ends with an empty item (label "", seconds "").
// "1 month" is stored as 2520000 seconds (29 days 4 hours), as the system has always stored it.
inline constexpr std::array<ScanIntervalItem, 18> kScanIntervals = {{
    {"2 seconds", "2"},
    {"5 seconds", "5"},
    {"10 seconds", "10"},
    {"1 minute", "60"},
    {"2 minutes", "120"},
    {"5 minutes", "300"},
    {"10 minutes", "600"},
    {"30 minutes", "1800"},
    {"1 hour", "3600"},
    {"2 hours", "7200"},
    {"6 hours", "21600"},
    {"12 hours", "43200"},
    {"1 day", "86400"},
    {"2 days", "172800"},
    {"5 days", "432000"},
    {"10 days", "864000"},
    {"1 month", "2520000"},
    {"", ""},
}};

inline constexpr const char* kDefaultScanIntervalLabel = "5 minutes";
inline constexpr const char* kDefaultScanIntervalSeconds = "300";

// The label whose stored seconds equal `seconds` exactly (string comparison, so " 300" or "0300"
// do not match); "5 minutes" for any other value.
std::string_view ScanIntervalLabelOf(std::string_view seconds);

// The seconds text "Apply" stores for a label of the list; "" for the empty item or a text that
// is not in the list.
std::string_view ScanIntervalSecondsOf(std::string_view label);

inline constexpr long long kDefaultMaxLinesPerProfile = 200000;
inline constexpr long long kMinMaxLinesPerProfile = 10000;

// Control\MaxLinesPerProfile as the program uses it: a text that is not an integer gives
// 200000; a value below 10000 becomes 10000.
long long NormaliseMaxLinesPerProfile(std::string_view text);

inline constexpr int kMostMergeThreads = 64;

// Control\MergeThreads as the program uses it: a whole number from 1 to 64 (a value outside is
// brought to the nearer end); empty or not a number gives `machine`, the machine's hardware
// threads (1 when unknown, at most 64).
int NormaliseMergeThreads(std::string_view text, unsigned machine);

}  // namespace orv::merge
