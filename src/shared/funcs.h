#pragma once
// String and number helpers shared by the report server and the merge monitor. None keeps state.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::shared {

// Run types of the merge monitor's build for which IsMergeRunType holds; the merge run uses 23.
inline constexpr int kMergeRunType = 23;
// True for the run types 22, 23 and 56. The run type is passed in: there is no process-wide one.
bool IsMergeRunType(int run_type) noexcept;

std::string RemoveSpaces(std::string_view text);            // every blank removed
std::string RemoveSpacesAndSlashes(std::string_view text);  // every blank and "/" removed
// Blanks added on the left up to `width`; longer texts unchanged.
std::string PadLeftSpaces(std::string_view text, int width);

// The number, 0 when the text is no number (leading blanks allowed) or out of range.
int StrToIntSafe(std::string_view text) noexcept;
std::int64_t StrToInt64Safe(std::string_view text) noexcept;
// Trimmed first; "" and "-" give 0; "." is the decimal separator whatever the machine's settings.
double StrToFloatSafe(std::string_view text) noexcept;

// True when every character is a digit, "." or a blank (true for an empty text).
bool IsDigitsAndDots(std::string_view text) noexcept;
// 1-based position of the first `c`, 0 when absent.
int CharPos(char c, std::string_view text) noexcept;
// a.b.c.d as a*256^3 + b*256^2 + c*256 + d. Any character other than digits and "." gives 0, as
// does a part above 255; a fifth part ends the scan; missing parts count 0.
std::int64_t IpToNumber(std::string_view address) noexcept;

// The trimmed text, or `fallback` when that is empty.
std::string TrimOrDefault(std::string_view text, std::string_view fallback);
// The name without its extension (the part from the last "." of the last path component).
std::string StripFileExt(std::string_view name);
// The value after the first "<key>=" (key trimmed) in a multi-line text, up to the next carriage
// return or line feed; the key itself when it is absent.
std::string ExtractKeyValue(std::string_view key, std::string_view text);
// The host of a URL: after "//", up to the next "/"; the whole text (at most 200 characters) when
// there is no "//".
std::string ExtractUrlHost(std::string_view url);
// The part before the last "/" or "\"; "/" when that part is empty or there is no separator.
std::string ExtractUrlDir(std::string_view path);
// The part after the last "/" or "\" (at most 200 characters); the whole text when there is none.
std::string ExtractUrlName(std::string_view path);
// Trimmed, with "/" (or "\") appended when missing; an empty text stays empty.
std::string AddTrailingSlash(std::string_view text);
std::string AddTrailingBackslash(std::string_view text);

// Colours as 0x00BBGGRR. The colour at `step` of `steps` on a straight gradient, each channel
// rounded separately (halves to even); `steps` <= 0 gives `from`.
std::uint32_t BlendColor(std::uint32_t from, std::uint32_t to, int steps, int step) noexcept;

// Cuts the text at the first run of three characters of code 1 (when the run does not stand at
// its start), then combines each character with the key's characters taken from its last one
// backwards, cycling, by exclusive or; a character equal to its key character is left as it is.
// The same call undoes it. Texts are limited to 255 characters; an empty key changes nothing.
std::string XorUnscrambleText(std::string_view text, std::string_view key);

}  // namespace orv::shared
