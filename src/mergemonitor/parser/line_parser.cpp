/*
 * Turns split log lines into TMyInfo records, learning the log's format from its headers and first
 * data lines. BeginFile starts a log, ResumeFile may restore a known column map, and ParseLine
 * then takes the lines in order. ParseLine handles headers itself and sends data lines to
 * ReadDataLine, or to ReadDecidingLine for a line that chose the format, so that the choice can be
 * taken back. ReadDataLine's stages run in a fixed order, since later ones read what earlier ones
 * left in LineTexts and the record. The column map and several caches carry over between lines, so
 * line order matters, except where ReadsApart allows an ApartCopy.
 */
#include "mergemonitor/parser/line_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "base/ascii.h"
#include "base/text.h"
#include "mergemonitor/parser/field_splitter.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/names.h"

namespace orv::merge {

namespace {

using text::After;
using text::Contains;
using text::ContainsNoCase;
using text::CutBefore;
using text::StartsWith;

// Two-digit years below the pivot are 20xx, the others 19xx.
constexpr std::string_view kYearPivot = "70";
// The day key of the statistics tables has five digits: later dates cannot be stored.
constexpr double kDayKeyLimit = 100000;
constexpr std::string_view kImageTypes = ".gif.jpg.png.ico.bmp.jpeg.";
// Extensions of proxy and cache logs that are taken as they are (others count as pages).
constexpr std::string_view kDefaultKnownTypes =
    ".htm.html.shtml.asp.aspx.php.jsp.cfm.cgi.pl.js.css.txt.xml.gif.jpg.jpeg.png.ico.bmp.swf."
    "pdf.doc.xls.ppt.zip.gz.exe.msi.mp3.wav.wma.avi.mpg.mpeg.mov.wmv.asf.";
constexpr int kRunLimit = 5;  // more equal characters in a row than this drop the line

// substr that never throws.
inline std::string_view Sub(std::string_view s, std::size_t pos, std::size_t n) noexcept {
  // string_view::substr throws when pos lies beyond the end, so that case is answered first. A
  // length that runs past the end is cut by substr itself: Sub("10:11", 3, 8) gives "11",
  // Sub("10:11", 6, 2) gives an empty text.
  return pos >= s.size() ? std::string_view() : s.substr(pos, n);
}

// Cuts at N characters as FixedString::assign does, so an overlong value loses its tail instead of
// being refused.
template <std::size_t N>
void AssignLower(FixedString<N>& out, std::string_view s) noexcept {
  out.clear();
  const std::size_t n = std::min(N, s.size());
  for (std::size_t i = 0; i < n; ++i) out.push_back(ascii::ToLower(s[i]));
}

// Quotes do not use up room: with N = 4 the text "ab"cd, quotes included, is stored as abcd.
// Cutting first and removing the quotes afterwards would lose the last two letters.
template <std::size_t N>
void AssignWithoutQuotes(FixedString<N>& out, std::string_view s) noexcept {
  // Most of the work is saved when there is no quote: one copy replaces the loop over the
  // characters.
  if (s.find('"') == std::string_view::npos) {
    out.assign(s);
    return;
  }
  out.clear();
  for (char c : s) {
    if (c == '"') continue;
    if (out.size() == N) break;
    out.push_back(c);
  }
}

// Up to three parts of a text separated by runs of characters that are not letters or digits.
int SplitParts(std::string_view s, std::array<std::string_view, 3>& parts,
               bool digits_only) noexcept {
  // The parts are views into s, so s must outlive them. "12/Mar/2009" gives 12, Mar and 2009.
  // Leading separators are skipped, which is why a date may still carry its "[", and whatever
  // follows the third part is ignored.
  int n = 0;
  std::size_t i = 0;
  while (i < s.size() && n < 3) {
    auto keep = [&](char c) { return digits_only ? ascii::IsDigit(c) : ascii::IsAlnum(c); };
    while (i < s.size() && !keep(s[i])) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && keep(s[j])) ++j;
    parts[static_cast<std::size_t>(n++)] = s.substr(i, j - i);
    i = j;
  }
  // Parts that were not found are emptied, so a caller can read all three without looking at the
  // count and without meeting texts of an earlier call.
  for (int k = n; k < 3; ++k) parts[static_cast<std::size_t>(k)] = {};
  return n;
}

// "5" becomes "05", while an empty part stays empty and is not turned into "00": Digits then
// reports it as -1 and the line counts as having no readable date.
template <std::size_t N>
void AssignPadded(FixedString<N>& out, std::string_view part) noexcept {
  out.clear();
  if (part.size() == 1) out.push_back('0');
  out.append(part);
}

// A whole text of digits as a number; -1 when empty or not digits.
int Digits(std::string_view s) noexcept {
  // Nine digits at most keep the sum inside an int: 999999999 fits, while ten digits could
  // overflow. A longer number gives -1 like a text with a sign or a blank in it.
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  for (char c : s) {
    if (!ascii::IsDigit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool IsHostName(std::string_view client) noexcept {
  bool letter = false;
  for (char c : client) {
    if (c == ':') return false;  // IPv6
    if (ascii::IsAlpha(c)) letter = true;
  }
  return letter;
}

// The characters that become blanks in a URL.
constexpr std::array<bool, 256> MakeBlankedTable() {
  std::array<bool, 256> t{};
  t['"'] = t['+'] = t['<'] = t['>'] = true;
  return t;
}
// Filled at compile time. Index it with an unsigned char, as the callers do: a plain char may be
// negative for bytes above 127 and would then read outside the table.
constexpr std::array<bool, 256> kBlankedInUrl = MakeBlankedTable();

// True for more than kRunLimit equal characters in a row; blanked tells whether a character of
// kBlankedInUrl occurs. One pass over the URL.
bool HasLongRunOrBlanked(std::string_view s, bool& blanked) noexcept {
  // The run counts the current character, so five equal ones pass and the sixth ends the scan. On
  // that early return blanked is left as the caller set it, which does no harm as the line is
  // dropped then.
  int run = 1;
  bool any = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    any |= kBlankedInUrl[static_cast<unsigned char>(c)];
    if (i > 0 && c == s[i - 1]) {
      if (++run > kRunLimit) return true;
    } else {
      run = 1;
    }
  }
  blanked = any;
  return false;
}

// The request text cut before ";", " HTTP", " RTSP" and " PNA" (the earliest of them).
std::string_view CutAtRequestEnd(std::string_view s) noexcept {
  // Scanning from the left makes the first hit the earliest mark. "/a b.htm HTTP/1.0" gives "/a
  // b.htm": the first blank is not followed by a protocol name and stays in the URL.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ';') return s.substr(0, i);
    if (c == ' ') {
      const std::string_view rest = s.substr(i + 1);
      if (StartsWith(rest, "HTTP") || StartsWith(rest, "RTSP") || StartsWith(rest, "PNA")) {
        return s.substr(0, i);
      }
    }
  }
  return s;
}

// The extension of the last path segment, with its dot; empty when it has none.
std::string_view ExtensionOf(std::string_view path) noexcept {
  // A dot before the last slash belongs to a folder: "/v1.2/list" has no extension,
  // "/v1.2/list.tar.gz" has ".gz". A path that ends in a dot gives just ".".
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

// Writes at least two digits: 7 becomes "07" and 2009 stays "2009". A negative value leaves the
// text empty.
template <std::size_t N>
void AssignTwo(FixedString<N>& out, int value) noexcept {
  out.clear();
  if (value < 0) return;
  if (value >= 100) {
    // Twelve characters hold any int, sign included. to_chars writes no terminator, so the length
    // comes from the returned pointer.
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.assign(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    return;
  }
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// A "#" line that is neither a W3C directive ("#Software:", "#Fields:", "#Date:", …) nor the
// system's own sign ("#orvix"): a comment, which says nothing of the lines' format.
bool IsCommentLine(std::string_view t) noexcept {
  // ParseLine asks this before it lets a line choose the format, so a remark at the top of a log
  // leaves the choice to a later line.
  if (t.empty() || t.front() != '#') return false;
  if (ascii::StartsWithIgnoreCase(t, "#orvix")) return false;
  // The colon must come within this many characters after the "#". "#Fields: date time" has it at
  // position 7 and is a directive; a long sentence with a colon far behind is a comment.
  constexpr std::size_t kLongestDirective = 24;
  // A directive's name starts with a letter directly after the sign, so "#", "##" and "# note: x"
  // are comments.
  if (t.size() < 2 || !ascii::IsAlpha(t[1])) return true;
  for (std::size_t i = 2; i < t.size() && i <= kLongestDirective; ++i) {
    const char c = t[i];
    if (c == ':') return false;
    if (!ascii::IsAlnum(c) && c != '-' && c != ' ') return true;
  }
  return true;
}

// The commands an FTP service writes in the method column of its W3C log ("USER", "PASS", …),
// also after the session number of older services ("[12]USER"), and the words those services
// write for a transfer ("created", "sent", …).
bool IsFtpCommand(std::string_view method) noexcept {
  // "[12]USER" is compared as "USER". An opening bracket without its closing one cannot be a
  // session number, so the method is no command.
  if (!method.empty() && method.front() == '[') {
    const std::size_t close = method.find(']');
    if (close == std::string_view::npos) return false;
    method.remove_prefix(close + 1);
  }
  // The bounds are those of the table below, from "CWD" with 3 characters to
  // "ControlChannelOpened" with 20, and spare most methods the search. An entry outside them would
  // not be found unless the bounds move with it. The comparison is exact, including upper and
  // lower case.
  if (method.size() < 3 || method.size() > 20) return false;
  static constexpr std::string_view kCommands[] = {"ControlChannelOpened",
                                                   "ControlChannelClosed",
                                                   "DataChannelOpened",
                                                   "DataChannelClosed",
                                                   "USER",
                                                   "PASS",
                                                   "QUIT",
                                                   "ACCT",
                                                   "CWD",
                                                   "XCWD",
                                                   "CDUP",
                                                   "PWD",
                                                   "XPWD",
                                                   "LIST",
                                                   "NLST",
                                                   "MLSD",
                                                   "MLST",
                                                   "RETR",
                                                   "STOR",
                                                   "STOU",
                                                   "APPE",
                                                   "DELE",
                                                   "MKD",
                                                   "XMKD",
                                                   "RMD",
                                                   "XRMD",
                                                   "RNFR",
                                                   "RNTO",
                                                   "PORT",
                                                   "PASV",
                                                   "EPRT",
                                                   "EPSV",
                                                   "TYPE",
                                                   "SYST",
                                                   "SIZE",
                                                   "MDTM",
                                                   "FEAT",
                                                   "OPTS",
                                                   "NOOP",
                                                   "ABOR",
                                                   "REST",
                                                   "AUTH",
                                                   "PBSZ",
                                                   "PROT",
                                                   "SITE",
                                                   "ALLO",
                                                   "STAT",
                                                   "MODE",
                                                   "STRU",
                                                   "created",
                                                   "sent",
                                                   "deleted",
                                                   "appended",
                                                   "closed"};
  for (std::string_view c : kCommands) {
    if (method == c) return true;
  }
  return false;
}

}  // namespace

// The cookie tracker and the prompt are kept as plain pointers and either may be null; both are
// tested before use. The body reads settings_ and not the parameter, which has been moved from by
// then. keep_query_pages_ also reads settings_, so settings_ must stay declared before it in the
// class.
LineParser::LineParser(ParserSettings settings, TfrmCookie* cookies, UnknownDatePrompt* prompt)
    : settings_(std::move(settings)),
      cookies_(cookies),
      prompt_(prompt),
      keep_query_pages_(settings_.keep_query_pages) {
  image_types_ = DottedList::OfTypes(kImageTypes);
  download_types_ = DottedList::OfTypes(settings_.download_extensions);
  known_types_ = DottedList::OfTypes(
      settings_.known_extensions.empty() ? kDefaultKnownTypes : settings_.known_extensions);
  // Puts the column map and the state of a log into their starting condition, so they are defined
  // even before the first real BeginFile.
  BeginFile({});
}

// Clears what belongs to one log: columns, header date and time, format signs, companion texts and
// the line number. The counters of dropped lines, prompt_suppressed_ and cookie_file_loaded_ are
// left alone, so they run on over several logs.
void LineParser::BeginFile(std::string_view path) {
  ResetColumnMap(map_);
  map_[kColPackets] = kColAbsent;
  if (!IsAutoDetect(settings_.date_format)) ApplyProfileDateOrder();
  path_.assign(path);
  header_date_.clear();
  header_time_.clear();
  date_format_text_.clear();
  log_format_header_seen_ = false;
  early_sign_undecided_.reset();
  columns_named_ = false;
  w3c_fields_ = false;
  ftp_checks_left_ = 0;
  lines_seen_ = 0;
  // Marks SplitDate's cache as empty, so the first date of the new log is split afresh.
  cached_key_ = -1;
  companion_referer_ = {};
  companion_agent_ = {};
}

// Call it after BeginFile, which would wipe the restored map. A blank text changes nothing, and
// the format is then found from the lines as usual.
void LineParser::ResumeFile(std::string_view q_values) {
  if (ascii::TrimControls(q_values).empty()) return;
  SetColumnMap(map_, q_values);
  // The order of these steps matters: the format is known only once the map is set, its own date
  // order is put in next, and the profile's order is applied after it.
  const FormatTraits& format = TraitsOf(map_.LogFormat);
  if (format.has_date_order) map_.SetOrder(format.year_part, format.month_part, format.day_part);
  ApplyProfileDateOrder();
  cached_key_ = -1;
}

// Tells whether a line can be parsed by an ApartCopy, out of turn with its neighbours. That needs
// a settled format and a line that neither changes the parser's state for later lines nor depends
// on what earlier lines left behind. False is the cautious answer: the line then goes through this
// parser in its turn.
bool LineParser::ReadsApart(const LogLine& line) const noexcept {
  if (map_.LogFormat == kFormatUnknown || early_sign_undecided_ || ftp_checks_left_ > 0)
    return false;
  // Both settings tie a line to the ones before it: cookies through the tracker and the last
  // session, unique times through previous_date_time_ and the growing offset.
  if (settings_.uses_cookies || settings_.unique_date_times) return false;
  // A line with an unknown date could open the prompt, and its answer may end the log or silence
  // later questions. Lines are read apart only when no question can come up.
  if (prompt_ != nullptr && !prompt_suppressed_ && !prompt_->AnswersIgnoreUnasked()) return false;
  // A line split under the other quote rule would have to be split again first. The check for an
  // empty text must also come before front() below.
  if (line.field_count <= 0 || line.text.empty() || line.quotes_open_fields_only != w3c_fields_)
    return false;
  const std::string_view t = line.text;
  // These are header and remark lines, which ParseLine may use to change the map or the header
  // date.
  return t.front() != '#' && !StartsWith(t, "!!") && !StartsWith(t, "format");
}

// The copy keeps the column map, settings and caches but has neither tracker nor prompt, so it
// cannot touch those shared objects. Without a prompt, UnknownDate takes the answer "ignore", the
// same one ReadsApart demands of the real prompt. The counters start at zero and so hold just what
// the copy itself dropped.
LineParser LineParser::ApartCopy() const {
  LineParser copy(*this);
  copy.cookies_ = nullptr;
  copy.prompt_ = nullptr;
  copy.companion_referer_ = {};
  copy.companion_agent_ = {};
  copy.bad_date_count_ = 0;
  copy.failed_line_count_ = 0;
  copy.dropped_line_count_ = 0;
  return copy;
}

// Use info only after kLine; a line dropped halfway leaves it partly filled. It should come in
// reset, because fields such as KeepQuery, TransType, SessionID and AgentText are set when the
// line has them and otherwise left as they were. kNoLine covers headers and dropped lines alike,
// and the kEndFile results tell the caller to stop reading this log.
ParseResult LineParser::ParseLine(LogLine& line, TMyInfo& info) {
  ++lines_seen_;
  undecided_.reset();
  // The saved state is handed on to this one line. With undecided_ set, the line goes through
  // ReadDecidingLine, and a date that cannot be read puts the saved map and separator back.
  if (early_sign_undecided_) {
    undecided_ = early_sign_undecided_;
    early_sign_undecided_.reset();
  }
  try {
    if (line.field_count <= 0 || line.text.empty()) return ParseResult::kNoLine;
    // Which quote rule applies depends on the log's header, so a line may arrive split the other
    // way. It is split again from its text before any column is read.
    if (line.quotes_open_fields_only != w3c_fields_) {
      line.quotes_open_fields_only = w3c_fields_;
      FieldSplitter::ForSeparator(line.separator, !w3c_fields_).Split(line.text, line);
    }
    if (map_.Present(kColQuery) && map_.Get(line, kColQuery) != "-") RewriteCaptureLine(line);
    if (map_.LogFormat == kFormatUnknown && !IsCommentLine(line.text)) {
      // The map and separator are saved before DetectFormat changes them; LeaveFormatUndecided
      // goes back to exactly this state.
      undecided_ = UndecidedFormat{map_, line.separator};
      DetectFormat(line);
    }
    const std::string_view t = line.text;
    const char c0 = t.front();
    // One look at the first character spares most data lines the comparisons below. A new header
    // sign needs its first character added here, or its test is not reached.
    if (c0 == '#' || c0 == '!' || c0 == 'f') {
      if (StartsWith(t, "!!LOG_FORMAT")) {
        ReadLogFormatHeader(line);
        return ParseResult::kNoLine;
      }
      if (StartsWith(t, "#Fields:")) {
        // "#Fields:" alone is 8 characters long. A directive that names no column leaves the
        // present map in force.
        if (ascii::TrimControls(t).size() > 8) ReadFieldsHeader(line);
        return ParseResult::kNoLine;
      }
      if (StartsWith(t, "#Date:")) {
        ReadDateHeader(line);
        return ParseResult::kNoLine;
      }
      // "#Software: Microsoft FTP Service" and the like.
      if (StartsWith(t, "#Software:") && ContainsNoCase(t, "ftp"))
        return ParseResult::kEndFileFtpLog;
      if (c0 == '#' || StartsWith(t, "!!") || StartsWith(t, "format")) return ParseResult::kNoLine;
    }
    const FormatTraits& format = TraitsOf(map_.LogFormat);
    if (format.capture_lines && !Contains(t, "accessed url")) return Dropped();
    // An FTP service writes its commands on every line: the first lines after a header tell.
    if (ftp_checks_left_ > 0) {
      --ftp_checks_left_;
      // Only the next few data lines are tested, as ftp_checks_left_ falls by one with each. A
      // command in the method column ends the log at once.
      if (IsFtpCommand(ascii::TrimControls(map_.Get(line, kColMethod))))
        return ParseResult::kEndFileFtpLog;
    }
    if (!undecided_) return ReadDataLine(line, format, info);
    return ReadDecidingLine(line, format, info);
  } catch (const std::exception&) {  // a text that could not grow: the line is dropped
    // Strings of the record can fail to allocate. The half-filled record is emptied, and if this
    // very line had chosen the format, the choice is taken back with it.
    ++failed_line_count_;
    info.Reset();
    if (undecided_) LeaveFormatUndecided(line);
    return ParseResult::kNoLine;
  }
}

ParseResult LineParser::ReadDecidingLine(LogLine& line, const FormatTraits& format, TMyInfo& info) {
  // The line that chose the format must read as a line of it. One whose date cannot be read
  // (a junk line before the log's own lines) belongs to no format: it is dropped and counted
  // among the lines without a readable date, without the unknown-date prompt, and the next line
  // chooses the format.
  const std::int64_t bad_dates_before = bad_date_count_;
  // undecided_ stays set during this call, which is what keeps UnknownDate from opening the
  // prompt. The bad-date counter is the signal, since kNoLine alone would not do: a line dropped
  // for another reason, such as its method, still had a readable date and settles the format.
  const ParseResult result = ReadDataLine(line, format, info);
  if (bad_date_count_ == bad_dates_before) {
    undecided_.reset();
    return result;
  }
  info.Reset();
  // Copied first, because LeaveFormatUndecided empties undecided_.
  const char probed = undecided_->separator;
  LeaveFormatUndecided(line);
  if (probed == ' ') return ParseResult::kNoLine;
  // The reader chose the comma or the tab from the file's first lines, a junk line among them:
  // the line is tried once split at blanks, and when it reads so, the blank is the file's
  // separator from here on.
  undecided_ = UndecidedFormat{map_, probed};
  line.separator = ' ';
  FieldSplitter::ForSeparator(' ', !w3c_fields_).Split(line.text, line);
  DetectFormat(line);
  const FormatTraits& blank_format = TraitsOf(map_.LogFormat);
  if (!blank_format.capture_lines && line.separator == ' ') {
    // The second try may raise either counter again for the same line, so both are corrected. With
    // 4 bad dates before, the first try makes 5; a successful second try puts the count back to 4,
    // a failed one leaves it at 5 whatever it added.
    const std::int64_t left_out_before = dropped_line_count_;
    if (ReadDataLine(line, blank_format, info) == ParseResult::kLine) {
      undecided_.reset();
      bad_date_count_ = bad_dates_before;  // the line is counted, not dropped
      return ParseResult::kLine;
    }
    bad_date_count_ = bad_dates_before + 1;  // one line, dropped once
    dropped_line_count_ = left_out_before;
    info.Reset();
  }
  LeaveFormatUndecided(line);
  return ParseResult::kNoLine;
}

// Goes back to the map and separator saved before the format was chosen. undecided_ must hold a
// value, as it is read without a test, and it is empty afterwards.
void LineParser::LeaveFormatUndecided(LogLine& line) noexcept {
  map_ = undecided_->map;
  line.separator = undecided_->separator;
  undecided_.reset();
}

// Fills the year, month and day texts and returns false for a month name that is unknown in a
// format that writes names. Other unreadable dates pass here and fail later in BuildDateTime,
// which leads to UnknownDate and its prompt.
bool LineParser::SplitDate(std::string_view date_text, TMyInfo& info) {
  const int code = map_.LogFormat;
  // Packs the format and the date order into one number. The three positions run from 0 to 2, so
  // they add at most 2*9 + 2*3 + 2 = 26, below 64, and two formats cannot share a key. Day, month,
  // year gives 2*9 + 1*3 + 0 = 21.
  const int key = code * 64 + map_.YearPart * 9 + map_.MonthPart * 3 + map_.DayPart;
  // Neighbouring lines mostly bear the same date, so the last result is reused, including its
  // verdict on the month.
  if (key == cached_key_ && date_text == cached_date_text_) {
    info.DYear = cached_year_;
    info.DMonth = cached_month_;
    info.DDay = cached_day_;
    return !cached_bad_month_;
  }
  std::array<std::string_view, 3> parts;
  SplitParts(date_text, parts, false);
  int y = map_.YearPart;
  int m = map_.MonthPart;
  int d = map_.DayPart;
  // A first part of four digits is a year, whatever the order says (IIS native logs written
  // year first, W3C dates read under the order of a comma log).
  const auto year_ok = [&](int idx) { return parts[static_cast<std::size_t>(idx)].size() == 4; };
  // With the order month, day, year, "2009-03-12" would take "12" as its year. That part has two
  // characters while the first has four digits, so the order becomes year, month, day for this
  // date; map_ itself is unchanged.
  if (!year_ok(y) && parts[0].size() == 4 && AllDigits(parts[0])) {
    y = 0;
    m = 1;
    d = 2;
  }
  const std::string_view year = parts[static_cast<std::size_t>(y)];
  const std::string_view month = parts[static_cast<std::size_t>(m)];
  const std::string_view day = parts[static_cast<std::size_t>(d)];

  info.DYear.clear();
  if (year.size() == 2 && AllDigits(year)) {
    // Both texts have two digits, so comparing them as text equals comparing numbers: "69" becomes
    // 2069 and "70" becomes 1970.
    info.DYear = year < kYearPivot ? "20" : "19";
    info.DYear.append(year);
  } else {
    info.DYear = year;
  }
  bool bad_month = false;
  // "Mar" becomes "03". An unknown name is kept as text; where the format does not write month
  // names it is not reported here, but Digits later turns it into -1.
  if (!month.empty() && ascii::IsAlpha(month.front())) {
    const int number = dt::MonthFromName(month);
    if (number > 0) {
      AssignTwo(info.DMonth, number);
    } else {
      info.DMonth = month;
      bad_month = TraitsOf(code).month_names;
    }
  } else {
    AssignPadded(info.DMonth, month);
  }
  AssignPadded(info.DDay, day);

  // The cache holds the parts as written in the log. BuildDateTime shifts the record's copy by the
  // time zone afterwards, so a reused date is not shifted twice.
  cached_key_ = key;
  cached_date_text_.assign(date_text);
  cached_year_ = info.DYear;
  cached_month_ = info.DMonth;
  cached_day_ = info.DDay;
  cached_bad_month_ = bad_month;
  return !bad_month;
}

void LineParser::ReadTrackingCookie(std::string_view cookie, std::string_view query,
                                    TMyInfo& info) {
  // The first word of this list found in the query wins, whatever its place in the query: one that
  // has both "trial" and "order" gives "order".
  for (std::string_view type : {"order", "optin", "trial"}) {
    if (Contains(query, type)) {
      info.TransType = type;
      break;
    }
  }
  const std::size_t at = cookie.find("OrvDetails=");
  if (at == std::string_view::npos) return;
  const bool ppc = Contains(query, "zztype=ppc");
  // A member is reused so that its memory serves later lines too. The tokens below are views into
  // it, so it must not change while they are in use.
  std::string& t = scratch_tmp_;
  t.clear();
  // 11 is the length of "OrvDetails=". The loop turns "source=web&campaign=spring+sale; x=1" into
  // source, web, campaign and "spring sale" on four lines, so names and values take turns, and
  // stops at the ";" that ends the cookie.
  const std::string_view rest = cookie.substr(at + 11);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == ';') break;
    if (c == '?' || c == '&' || c == '=') {
      t += '\n';
    } else if (c == '+') {
      t += ' ';
    } else if (c == '%' && rest.substr(i, 3) == "%20") {
      t += ' ';
      // Two more characters are skipped here and the loop's own step takes the third of "%20".
      i += 2;
    } else {
      t += c;
    }
  }
  std::string_view name;
  bool expect_name = true;
  std::size_t pos = 0;
  // The end position itself is allowed, so an empty last value is still read: "source" followed by
  // a line break gives the name and then an empty text for it.
  while (pos <= t.size()) {
    std::size_t nl = t.find('\n', pos);
    if (nl == std::string::npos) nl = t.size();
    const std::string_view token = std::string_view(t).substr(pos, nl - pos);
    pos = nl + 1;
    if (expect_name) {
      name = token;
    } else if (ascii::EqualsIgnoreCase(name, "source")) {
      // The prefix is written even before an empty value, so a paid visit without a source name is
      // stored as "PPC ".
      info.CampaignSource = ppc ? "PPC " : "";
      info.CampaignSource.append(token);
    } else if (ascii::EqualsIgnoreCase(name, "campaign")) {
      info.Campaign = token;
    } else if (ascii::EqualsIgnoreCase(name, "detail") || ascii::EqualsIgnoreCase(name, "q") ||
               ascii::EqualsIgnoreCase(name, "qry") || ascii::EqualsIgnoreCase(name, "query")) {
      info.CampaignDetail.assign(token);
      search_phrase_.assign(token);
    }
    expect_name = !expect_name;
    if (nl >= t.size()) break;
  }
}

// Decides what becomes of a line whose date-time came out as 0. Abort and OK end the log without
// counting the line; any other answer counts it and goes on. "All" also silences the prompt from
// then on, and BeginFile does not undo that. While the format is still being chosen no question is
// asked.
ParseResult LineParser::UnknownDate(const LogLine& line) {
  if (!prompt_suppressed_ && !undecided_) {
    const int answer = prompt_ != nullptr
                           ? prompt_->ShowUnknownFormat({path_, lines_seen_, line.text})
                           : kAnswerIgnore;
    if (answer == kAnswerAbort) return ParseResult::kEndFileOrvix;
    if (answer == kAnswerOk) return ParseResult::kEndFileCutShort;
    if (answer == kAnswerAll) prompt_suppressed_ = true;
  }
  ++bad_date_count_;
  return ParseResult::kNoLine;
}

// A data line is read in stages, each filling its part of the record; a stage that drops the
// line says so and the line ends there. The texts that several stages read are kept in
// LineTexts.
ParseResult LineParser::ReadDataLine(LogLine& line, const FormatTraits& format, TMyInfo& info) {
  // The texts are views into the line, the header texts or scratch_date_, so none of these may
  // change before the last stage is done.
  LineTexts texts;
  // Must come before any column is read, since it moves the fields behind the user name.
  if (format.user_spans_shift) JoinUserWithBlanks(line);
  if (!ReadStatus(line, format, texts, info)) return Dropped();
  ReadCookies(line, texts, info);
  ReadDateAndTimeTexts(line, format, texts, info);
  // Formats with Unix seconds have no date to split; BuildDateTime fills their date and time parts
  // from the number.
  if (!format.unix_seconds && !SplitDate(texts.date, info)) {
    ++bad_date_count_;
    return ParseResult::kNoLine;
  }
  ReadAddresses(line, format, info);
  ReadCacheResult(line, format, info);
  if (!ReadUrl(line, texts, info)) return Dropped();
  ReadAgentAndReferer(line, texts, info);
  ReadTimeParts(format, texts.time, info);
  // 0 stands for "no date". The upper limit keeps the day key within five digits: 99999.5 is still
  // stored, 100000 is dropped.
  const double value = BuildDateTime(line, format, info);
  ApplySessionAddress(value, info);
  if (value == 0) return UnknownDate(line);
  if (value >= kDayKeyLimit) return Dropped();
  ReadQueryParams(line, texts, info);
  // The page name goes in before ApplyKeptQueries looks the URL up among the pages that keep their
  // query, so "/" is looked up there as "/default.asp". ReadFileType comes after both and sees the
  // final path.
  AddDefaultPage(info);
  ApplyKeptQueries(texts, info);
  ReadFileType(format, info);
  FinishRecord(line, format, info);
  return ParseResult::kLine;
}

void LineParser::JoinUserWithBlanks(LogLine& line) const noexcept {
  // The user name is what stands between the client and the bracketed date: a line whose date
  // comes later than the format's place for it has blanks in its user name ("John Begood"), and
  // those fields become one.
  const ColumnMap& m = map_;
  if (!m.Present(kColUser) || !m.Present(kColDate) || m[kColUser] >= m[kColDate]) return;
  const int date_at = m[kColDate] + m.ColumnShift;
  // A date field that already starts with "[" is in its place and nothing needs joining. The lower
  // bound of 1 makes sure there is a field before it to take the name.
  if (date_at < 1 || date_at >= line.field_count || StartsWith(line.Field(date_at), "[")) return;
  constexpr int kMostExtraWords = 3;
  int found = -1;
  for (int i = date_at + 1; i <= date_at + kMostExtraWords && i < line.field_count; ++i) {
    if (StartsWith(line.Field(i), "[")) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  // With the user at field 2 and the date expected at 3, "John", "Begood" and "[12/Mar/2009..."
  // stand at 2, 3 and 4. found is 4 and extra 1, so field 2 becomes "John Begood" and the date
  // moves to 3.
  const int extra = found - date_at;
  const auto last_user = static_cast<std::size_t>(date_at - 1);
  const std::string_view first = line.fields[last_user];
  const std::string_view last = line.fields[last_user + static_cast<std::size_t>(extra)];
  const char* const text_end = line.text.data() + line.text.size();
  if (first.data() < line.text.data() || last.data() < first.data() ||
      last.data() + last.size() > text_end)
    return;  // fields of a rewritten line, not in its text
  // The joined name is one view from the start of the first word to the end of the last, so the
  // blanks between them stay as they were in the line and nothing is copied.
  line.fields[last_user] = std::string_view(
      first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
  // Runs upwards, so each field is read before its own place is overwritten.
  for (int i = date_at; i + extra < line.field_count; ++i)
    line.fields[static_cast<std::size_t>(i)] = line.fields[static_cast<std::size_t>(i + extra)];
  line.field_count -= extra;
}

// Counts a line left out on purpose. Lines without a readable date and lines lost to an exception
// have their own counters, so one line should reach just one of the three.
ParseResult LineParser::Dropped() noexcept {
  ++dropped_line_count_;
  return ParseResult::kNoLine;
}

bool LineParser::ReadStatus(const LogLine& line, const FormatTraits& format, LineTexts& texts,
                            TMyInfo& info) {
  const ColumnMap& m = map_;
  info.Bytes = NumberField(m.Get(line, kColBytes));
  // A log without a date column takes the date remembered from its header.
  texts.date = m.Present(kColDate) ? m.Get(line, kColDate) : std::string_view(header_date_);
  info.ClientLabel = "Unknown";
  info.KeysIndex = kKeysIndexStart;
  info.Host.assign(ascii::TrimControls(m.Get(line, kColHost)));
  const std::string_view status_field = m.Get(line, kColStatus);
  std::int64_t status = 0;
  if (format.status_after_slash) {
    // The field reads like "TCP_MISS/200": the number after the slash is the status. Without a
    // slash the whole field is taken.
    const std::size_t slash = status_field.find('/');
    status = NumberField(slash == std::string_view::npos ? status_field
                                                         : status_field.substr(slash + 1));
    if (m.Get(line, kColMethod) != "GET") return false;
  } else {
    status = NumberField(status_field);
  }
  // Limited before narrowing, so a huge number in the field becomes the largest 32-bit value
  // instead of an arbitrary one.
  info.StatusCode = static_cast<std::int32_t>(
      std::min<std::int64_t>(status, std::numeric_limits<std::int32_t>::max()));
  return true;
}

void LineParser::ReadCookies(const LogLine& line, LineTexts& texts, TMyInfo& info) {
  const ColumnMap& m = map_;
  texts.cookie = m.Get(line, kColCookie);
  const std::string_view cookie = texts.cookie;
  if (!m.Present(kColCookie) || cookie.empty()) return;
  const std::string_view query = m.Get(line, kColQuery);
  // Campaign details are read whether or not uses_cookies is set; that setting governs just the
  // session part below.
  if (Contains(query, "zztype")) ReadTrackingCookie(cookie, query, info);
  if (!settings_.uses_cookies) return;
  const std::size_t at = ascii::FindIgnoreCase(cookie, "sessionid");
  if (at == std::string_view::npos) return;
  const std::string_view rest = cookie.substr(at);
  const std::size_t eq = rest.find('=');
  if (eq != std::string_view::npos) info.SessionID = Sub(rest, eq + 1, 24);
  // The cookie file is loaded at the first line whose cookie names a session, so logs without
  // sessions do not pay for it. The flag is set before loading, so a file that fails is not tried
  // again at every such line.
  if (cookies_ != nullptr && !cookie_file_loaded_ && !settings_.cookie_file.empty()) {
    cookie_file_loaded_ = true;
    // A Cookie.txt that cannot be read starts the tracker empty.
    cookies_->LoadFromFile(settings_.cookie_file).IgnoreOnPurpose();  // tracker starts empty
  }
}

void LineParser::ReadDateAndTimeTexts(const LogLine& line, const FormatTraits& format,
                                      LineTexts& texts, TMyInfo& info) {
  const ColumnMap& m = map_;
  std::string_view& date_text = texts.date;
  std::string_view& time_text = texts.time;
  time_text = m.Present(kColTime) ? m.Get(line, kColTime) : std::string_view(header_time_);
  // "2009-03-12 10:11:12" in the date field is cut at its blank, and the time found there replaces
  // that of the time column or header.
  if (format.date_holds_time) {
    const std::size_t blank = date_text.find(' ');
    if (blank != std::string_view::npos) {
      time_text = date_text.substr(blank + 1);
      date_text = date_text.substr(0, blank);
    }
  }
  date_text = ascii::TrimControls(date_text);
  time_text = ascii::TrimControls(time_text);
  // "[12/Mar/2009:10:11:12" gives the time "10:11:12", the 8 characters after the first colon, and
  // the date "[12/Mar/2009". The bracket may stay, since SplitParts skips it.
  if (StartsWith(date_text, "[")) {
    const std::size_t colon = date_text.find(':');
    if (colon != std::string_view::npos) {
      time_text = Sub(date_text, colon + 1, 8);
      date_text = date_text.substr(0, colon);
    }
  }
  if (format.capture_lines) {
    // "<...>Mon" in the date field, the day and year in the next two: day/month/year.
    std::string_view d = date_text;
    const std::size_t gt = d.find('>');
    if (gt != std::string_view::npos) d = d.substr(gt + 1, 30);
    // Built in a member because texts.date still points to it after this method has returned; a
    // local string would be gone by the time SplitDate reads it.
    scratch_date_.assign(line.Field(2));
    scratch_date_ += '/';
    const int month = dt::MonthFromName(d.substr(0, 3));
    scratch_date_ += static_cast<char>('0' + month / 10);
    scratch_date_ += static_cast<char>('0' + month % 10);
    scratch_date_ += '/';
    scratch_date_.append(line.Field(1));
    date_text = scratch_date_;
    // Replaces what ReadStatus stored, so this stage has to run after it.
    info.StatusCode = 200;
    if (!time_text.empty() && time_text.back() == ':') time_text.remove_suffix(1);
  }
}

void LineParser::ReadAddresses(const LogLine& line, const FormatTraits& format, TMyInfo& info) {
  const ColumnMap& m = map_;
  const std::string_view client = ascii::TrimControls(m.Get(line, kColClient));
  // "Unknown" is stored without the blank that ends the other addresses. Code that compares
  // addresses must trim them first, as ApplySessionAddress does.
  if (StartsWith(client, "-")) {
    info.IP = "Unknown";
  } else {
    AssignLower(info.IP, client);
    info.IP.push_back(' ');
    if (IsHostName(client)) {
      // For "proxy.example.org" the suffix is "org". A name without a dot, or a plain numeric
      // address, leaves the suffix untouched.
      const std::size_t dot = client.rfind('.');
      if (dot != std::string_view::npos) AssignLower(info.DomainSuffix, client.substr(dot + 1));
    }
  }
  const std::string_view server = ascii::TrimControls(m.Get(line, kColServerIP));
  if (StartsWith(server, "-")) {
    info.ServerIP = "Unknown";
  } else {
    AssignLower(info.ServerIP, server);
    info.ServerIP.push_back(' ');
  }
  AssignLower(info.ServerPort, ascii::TrimControls(m.Get(line, kColServerPort)));
  // A shifted line has its user name spread over ColumnShift + 1 fields. With a shift of 2, three
  // fields are put together again with single blanks.
  if (format.user_spans_shift && m.ColumnShift > 0 && m.Present(kColUser)) {
    info.AuthUser.clear();
    for (int i = 0; i <= m.ColumnShift; ++i) {
      if (i > 0) info.AuthUser.push_back(' ');
      info.AuthUser.append(ascii::TrimControls(line.Field(m[kColUser] + i)));
    }
  } else {
    info.AuthUser = ascii::TrimControls(m.Get(line, kColUser));
  }
  info.AuthUser.push_back(' ');
}

void LineParser::ReadCacheResult(const LogLine& line, const FormatTraits& format, TMyInfo& info) {
  const ColumnMap& m = map_;
  // Without a cache column the status has to tell: 304, "not modified", means the visitor's copy
  // was used.
  if (!m.Present(kColCacheStatus)) {
    info.Cached = info.StatusCode == 304 ? "Cache" : "Reloaded";
    return;
  }
  if (format.reloaded_as_inet) {
    info.Cached = info.StatusCode == 304 ? "Cache" : "Inet";
    return;
  }
  const std::string_view cache = m.Get(line, kColCacheStatus);
  // The order of the tests decides mixed results: "TCP_REFRESH_HIT" contains both "_hit" and
  // "_refresh" and counts as "Cache", since hits are looked for first. "TCP_MISS" falls through to
  // "Reloaded".
  if (ContainsNoCase(cache, "cache") || ContainsNoCase(cache, "_hit") ||
      ContainsNoCase(line.text, "vcache") || ContainsNoCase(line.text, "notmodified")) {
    info.Cached = "Cache";
    // For a cache hit the size comes from its own column and replaces the one ReadStatus stored.
    if (m.Present(kColCacheBytes)) info.Bytes = NumberField(m.Get(line, kColCacheBytes));
  } else if (ContainsNoCase(cache, "inet") || ContainsNoCase(cache, "_miss") ||
             ContainsNoCase(cache, "_refresh") || ContainsNoCase(line.text, "inet")) {
    info.Cached = "Reloaded";
  } else {
    info.Cached = "Unknown";
  }
}

// Returns false for a URL with too long a run of one character. texts.stem keeps the uncut
// request, because ReadQueryParams later looks for the query in it.
bool LineParser::ReadUrl(const LogLine& line, LineTexts& texts, TMyInfo& info) {
  const ColumnMap& m = map_;
  texts.stem = m.Get(line, kColStem);
  const std::string_view stem = texts.stem;
  std::string_view url;
  texts.agent = m.Get(line, kColAgent);
  // In "GET /a.htm HTTP/1.0" the URL starts after the first blank, and CutAtRequestEnd then
  // removes the protocol, leaving "/a.htm".
  if (const std::size_t blank = stem.find(' '); blank != std::string_view::npos) {
    url = stem.substr(blank + 1);
  } else if (const std::size_t comma = columns_named_ ? std::string_view::npos : stem.find(',');
             comma != std::string_view::npos) {
    // A comma splits the stem only when no header named the columns; otherwise it is part of the
    // URL. With an agent column the URL is what follows the comma. Without one the URL stands
    // before it and the rest is the agent.
    if (m.Present(kColAgent)) {
      url = stem.substr(comma + 1);
    } else {
      url = stem.substr(0, comma);
      texts.agent = stem.substr(comma + 1);
    }
  } else {
    url = stem;
  }
  url = CutAtRequestEnd(url);
  if (url.size() > 6 && url[0] == 'm' && url[1] == 'm') {
    for (std::string_view scheme : {"mms://", "mmst://", "mmsu://"}) {
      if (StartsWith(url, scheme)) {
        const std::size_t slash = url.find('/', scheme.size());
        url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
        break;
      }
    }
  }
  url = ascii::TrimControls(url);
  bool blanked = false;
  if (HasLongRunOrBlanked(url, blanked)) return false;
  info.URL.assign(url);
  if (blanked) {
    for (char& c : info.URL) {
      if (kBlankedInUrl[static_cast<unsigned char>(c)]) c = ' ';
    }
  }
  return true;
}

void LineParser::ReadAgentAndReferer(const LogLine& line, LineTexts& texts, TMyInfo& info) {
  // From the companion logs of a split log where the line has none.
  std::string_view agent_text = ascii::TrimControls(texts.agent);
  if (!companion_agent_.empty() && (agent_text.empty() || agent_text == "-"))
    agent_text = ascii::TrimControls(companion_agent_);
  AssignWithoutQuotes(info.Agent, agent_text);
  // The full agent text is kept beside the short one only when it does not fit. If it fits once
  // the quotes are gone, info.Agent already holds all of it and the long copy is emptied again.
  if (agent_text.size() > info.Agent.capacity()) {
    info.AgentText.assign(agent_text);
    if (agent_text.find('"') != std::string_view::npos)
      info.AgentText.erase(std::remove(info.AgentText.begin(), info.AgentText.end(), '"'),
                           info.AgentText.end());
    if (info.AgentText.size() <= info.Agent.size()) info.AgentText.clear();
  }
  std::string_view& referer = texts.referer;
  referer = ascii::TrimControls(map_.Get(line, kColReferer));
  if (!companion_referer_.empty() && (referer.empty() || referer == "-"))
    referer = ascii::TrimControls(companion_referer_);
  const std::string_view cookie = texts.cookie;
  // A referer stored in the tracking cookie takes precedence over both the line's own and the
  // companion log's. It is written back to texts, where ReadQueryParams takes the referer's query
  // from.
  if (settings_.uses_cookies && Contains(cookie, "OrvDetails") && Contains(cookie, "ref=")) {
    referer = CutBefore(After(cookie, "ref="), "&");
  }
  if (referer.size() > 1 && Contains(referer, "\"")) {
    info.Referer.clear();
    for (char c : referer) {
      if (c != '"') info.Referer += c;
    }
  } else {
    info.Referer.assign(referer);
  }
}

void LineParser::ReadTimeParts(const FormatTraits& format, std::string_view time_text,
                               TMyInfo& info) noexcept {
  // Formats with month names write the time as "10:11:12", so the parts are taken from fixed
  // places 0, 3 and 6. Others may write "9:05:07", which is split at its separators and padded to
  // "09", "05" and "07".
  if (format.month_names) {
    info.DHour = Sub(time_text, 0, 2);
    info.DMinute = Sub(time_text, 3, 2);
    info.DSecond = Sub(time_text, 6, 2);
    return;
  }
  std::array<std::string_view, 3> tp;
  SplitParts(time_text, tp, true);
  AssignPadded(info.DHour, tp[0]);
  AssignPadded(info.DMinute, tp[1]);
  AssignPadded(info.DSecond, tp[2]);
}

// Returns days with the time of day as the fraction, or 0 when there is no valid date. 06:00:00
// adds 21600 / 86400 = 0.25.
double LineParser::BuildDateTime(const LogLine& line, const FormatTraits& format, TMyInfo& info) {
  double value = 0;
  if (format.unix_seconds) {
    const std::string_view d = ascii::TrimControls(map_.Get(line, kColDate));
    if (format.code == kFormatProxyCache) {
      double seconds = 0;
      const auto r = std::from_chars(d.data(), d.data() + d.size(), seconds);
      if (r.ec == std::errc() && seconds > 0) value = seconds / 86400.0 + dt::kUnixEpochSerial;
    } else {
      const std::int64_t seconds = NumberField(d);
      if (seconds > 0) value = static_cast<double>(seconds) / 86400.0 + dt::kUnixEpochSerial;
    }
  } else {
    const int y = Digits(info.DYear);
    const int mo = Digits(info.DMonth);
    const int d = Digits(info.DDay);
    const int h = Digits(info.DHour);
    const int mi = Digits(info.DMinute);
    const int s = Digits(info.DSecond);
    // Digits gives -1 for a missing or unreadable part, so one bad part leaves value at 0. The day
    // itself is judged by DaySerial, whose 0 means there is no such date.
    if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0 && h < 24 && mi < 60 && s < 60) {
      DaySerial(y, mo, d);
      if (serial_ != 0) value = serial_ + (h * 3600 + mi * 60 + s) / 86400.0;
    }
  }
  // Unix times come through here even with a zone of 0, because their text parts are still empty
  // and are filled from the decoded value. For the others all six parts are rewritten, as a shift
  // can cross midnight and change the day, month or year.
  if (value != 0 && (format.unix_seconds || settings_.time_zone_hours != 0)) {
    value += settings_.time_zone_hours / 24.0;
    const dt::DateTimeParts p = dt::Decode(value);
    AssignTwo(info.DYear, p.date.year);
    AssignTwo(info.DMonth, p.date.month);
    AssignTwo(info.DDay, p.date.day);
    AssignTwo(info.DHour, p.time.hour);
    AssignTwo(info.DMinute, p.time.minute);
    AssignTwo(info.DSecond, p.time.second);
  }
  // FinishRecord computes DDateTime anew from the text parts, while DDateTimeShifted keeps this
  // value.
  info.DDateTime = value;
  info.DDateTimeShifted = value;
  info.DTime = info.DHour;
  info.DTime.push_back(':');
  info.DTime.append(info.DMinute);
  info.DTime.push_back(':');
  info.DTime.append(info.DSecond);
  return value;
}

// Leaves its result in serial_ and remembers the last date, so a run of lines of the same day
// encodes it once. Callers must read serial_ directly after the call, as the next date replaces
// it.
void LineParser::DaySerial(int year, int month, int day) {
  if (year == serial_year_ && month == serial_month_ && day == serial_day_) return;
  serial_year_ = year;
  serial_month_ = month;
  serial_day_ = day;
  serial_ = dt::EncodeDate(year, month, day);
}

void LineParser::ApplySessionAddress(double value, TMyInfo& info) {
  // A session cookie counts the line under the address its visit began with.
  if (cookies_ == nullptr || info.SessionID.empty() || value == 0) return;
  // The tracker is asked only when the session differs from that of the previous line with one; a
  // run of lines of one visit reuses the address. It gets the address without its closing blank,
  // which is added again below.
  if (info.SessionID.view() != last_session_) {
    last_session_.assign(info.SessionID.view());
    last_session_address_.assign(
        cookies_->TrackCookieVisit(info.SessionID, ascii::TrimControls(info.IP), value));
  }
  info.IP = last_session_address_;
  info.IP.push_back(' ');
}

void LineParser::AddDefaultPage(TMyInfo& info) {
  // The page is named in the path, before any query: "/", "/?a=1" and "/default.asp" are one
  // page, and so are "/news/" and "/news/?a=1".
  const std::size_t q = info.URL.find('?');
  const std::size_t path_end = q == std::string::npos ? info.URL.size() : q;
  // An empty URL and "/" both become "/default.asp". For "/?a=1" path_end is 1, so just the slash
  // is replaced and the result is "/default.asp?a=1".
  if (info.URL.empty() || (path_end == 1 && info.URL[0] == '/')) {
    info.URL.replace(0, path_end, "/default.asp");
  } else if (path_end > 0 && info.URL[path_end - 1] == '/') {
    // With a default page "index.htm", "/news/?a=1" becomes "/news/index.htm?a=1". A URL that is
    // nothing but a query has path_end 0 and stays as it is.
    info.URL.insert(path_end, settings_.def_page);
  }
}

void LineParser::ReadQueryParams(const LogLine& line, LineTexts& texts, TMyInfo& info) {
  const std::string_view stem = texts.stem;
  if (const std::size_t q = stem.find('?'); q == std::string_view::npos) {
    info.QueryParams.clear();
  } else {
    // A "?" behind " HTTP" is not part of the address and gives no query. "GET /a.asp?x=1
    // HTTP/1.0" gives "x=1".
    const std::size_t http = stem.find(" HTTP");
    info.QueryParams.assign(http != std::string_view::npos && http < q
                                ? std::string_view()
                                : CutBefore(stem.substr(q + 1), " HTTP"));
  }
  // Comma logs keep the blank after each comma in the field.
  const std::string_view query_col = ascii::Trim(map_.Get(line, kColQuery));
  texts.has_query_col = map_.Present(kColQuery) && !query_col.empty() && query_col != "-";
  if (texts.has_query_col) {
    texts.query = query_col;
    info.QueryParams += '&';
    info.QueryParams += query_col;
  }
  // Marks where the line's own query ends and the referer's begins. "x=1" in the stem and "y=2" in
  // the column make "x=1&y=2" and a length of 7; a referer query is added behind that.
  info.OwnQueryLength = info.QueryParams.size();
  if (const std::string_view ref_query = After(texts.referer, "?"); !ref_query.empty()) {
    info.QueryParams += '&';
    info.QueryParams += ref_query;
  }
}

void LineParser::ApplyKeptQueries(const LineTexts& texts, TMyInfo& info) {
  if (!keep_query_pages_.empty() && keep_query_pages_.FoundIn(info.URL)) info.KeepQuery = true;
  if (settings_.keep_all_queries || info.KeepQuery) {
    // The query column is added only when the URL has no "?" yet, so a query that is already there
    // does not appear twice.
    if (texts.has_query_col && !Contains(info.URL, "?")) {
      info.URL += '?';
      info.URL += texts.query;
    }
    if (const std::size_t h = info.URL.find(" HTTP"); h != std::string::npos) info.URL.resize(h);
  } else if (const std::size_t q = info.URL.find('?'); q != std::string::npos) {
    // Without a kept query, all addresses of a page count as one: "/a.asp?x=1" and "/a.asp?x=2"
    // both become "/a.asp".
    info.URL.resize(q);
  }
}

void LineParser::ReadFileType(const FormatTraits& format, TMyInfo& info) {
  // The query is left out first, so "/a.asp?f=x.gif" is ".asp" and not an image.
  const std::string_view path = CutBefore(info.URL, "?");
  std::string_view type;
  if (format.known_types_only) {
    if (!path.empty() && path.back() != '/') {
      type = ExtensionOf(path);
      // In formats limited to known types, an unknown extension counts as a page. A path that is
      // empty or ends in a slash gets the format's default type instead.
      if (!known_types_.HasType(type)) type = ".htm";
    }
  } else {
    type = ExtensionOf(path);
  }
  if (type.empty()) type = format.default_type;
  // The type is put in lower case before the image and download lists are asked, so "/LOGO.GIF" is
  // looked up as ".gif".
  AssignLower(info.FileType, type);
  info.IsImage = image_types_.HasType(info.FileType);
  info.IsDownload = download_types_.HasType(info.FileType);
}

void LineParser::FinishRecord(const LogLine& line, const FormatTraits& format, TMyInfo& info) {
  // Unknown values.
  if (info.Agent.empty() || info.Agent == "-") info.Agent = "Unknown";
  // A URL can still be empty here: "?a=1" gets no default page and loses its query in
  // ApplyKeptQueries.
  if (info.URL.empty() || info.URL == "-") info.URL = "Unknown";
  if (info.Referer.empty() || info.Referer == "-") info.Referer = "Unknown";
  // Keeps the full time, since DDateTime below may be reduced to the hour or moved by the unique
  // offset.
  info.DDateTimeRaw = info.DDateTime;

  // The date-time from the text parts, and the hour key.
  {
    const int y = Digits(info.DYear);
    const int mo = Digits(info.DMonth);
    const int d = Digits(info.DDay);
    const int h = std::max(0, Digits(info.DHour));
    // With count_by_hour_only, 10:11:12 is counted as 10:00:00. The text parts keep their minutes
    // and seconds.
    const int mi = settings_.count_by_hour_only ? 0 : std::max(0, Digits(info.DMinute));
    const int s = settings_.count_by_hour_only ? 0 : std::max(0, Digits(info.DSecond));
    // Called again because the time zone may have moved the record to another day since
    // BuildDateTime. serial_ is also what the week number below is computed from.
    DaySerial(y, mo, d);
    info.DDateTime = serial_ == 0 ? 0 : serial_ + (h * 3600 + mi * 60 + s) / 86400.0;
  }
  // 12 March 2009 at 10 o'clock gives "2009031210". The year comes first and the other parts have
  // two digits, so the keys sort by time as text.
  info.DDateHour = info.DYear;
  info.DDateHour.append(info.DMonth);
  info.DDateHour.append(info.DDay);
  info.DDateHour.append(info.DHour);

  if (settings_.unique_date_times) {
    // Lines with equal times are moved apart by 1e-6 of a day, 0.0864 seconds, more each time:
    // three lines at t become t, t + 1e-6 and t + 2e-6. previous_date_time_ keeps the unmoved t,
    // as the next line is compared with that. This relies on the lines coming in order.
    if (info.DDateTime == previous_date_time_) {
      unique_offset_ += 1e-6;
      info.DDateTime += unique_offset_;
    } else {
      unique_offset_ = 0;
      previous_date_time_ = info.DDateTime;
    }
  }

  info.Hits = format.packets_as_hits ? NumberField(map_.Get(line, kColPackets)) : 1;
  info.DDateOnly = std::floor(info.DDateTime);
  if (info.DDateTime > 0) {
    // The week is worked out once per day and reused until the day changes.
    if (serial_ != week_serial_) {
      week_serial_ = serial_;
      // The ISO week's own year: 1 January 2010 is in week 53 of 2009.
      int iso_year = 0;
      const int week = dt::IsoWeekOfYear(serial_, &iso_year);
      // Year and week make one number: 1 January 2010 gives 2009 * 100 + 53 = 200953.
      week_no_ = iso_year * 100 + week;
    }
    info.DWeekNo = week_no_;
  }
}

}  // namespace orv::merge
