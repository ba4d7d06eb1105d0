#pragma once
// LineParser: turns the split fields of the current log line into a TMyInfo.
//
// On the first line of a file (and again after a header that asks for it) it recognises the log
// format and compiles it into the column map (log_formats.h); on every line it reads the columns
// through the map, normalises the values, builds the date and time and decides whether the line
// gives a record. It also reads the header lines "#Fields:", "#Date:" and "!!LOG_FORMAT", and
// rewrites the lines of the live-capture pages VLCapture.asp and VCCapture.asp into ordinary
// request fields.
//
// How the engine drives it, per log file:
//   parser.BeginFile(path);                       // column map reset, profile date order
//   if (resumed) parser.ResumeFile(q_values);      // column map text of the resume row
//   reader.OpenLog(path, resume_offset);
//   for (int line_idx = 0; reader.NextLine() != kEnd ...; ) {
//     if (result == kSkipped) continue;           // (the engine's own skips come here too)
//     if (line_idx++ < 8) parser.TestEarlySigns(reader.line());
//     TMyInfo& info = ...; info.Reset();
//     switch (parser.ParseLine(reader.line(), info)) { kLine: count it; kNoLine: next line;
//                                                      kEndFile*: end the file }
//   }
//   q_values = ColumnMapText(parser.column_map()) when LogFormat != kFormatUnknown.
// The parser changes line.separator for the following lines when a header asks for it; the reader
// splits every later line with line.separator.
//
// Every text taken from a log is data: the parser stores it, never interprets it as anything else.
// The parser allocates nothing per line once the record's strings have grown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/dotted_list.h"
#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/parser/log_format.h"
#include "mergemonitor/parser/log_line.h"
#include "mergemonitor/parser/page_texts.h"
#include "mergemonitor/parser/tfrmcookie.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::merge {

// The profile values (and program settings) the parser reads.
struct ParserSettings {
  int time_zone_hours = 0;                  // TimeZone: hours added to every date-time
  std::string date_format = "Auto-detect";  // DateFormat: "Auto-detect", "YMD", "YDM", "DMY", "MDY"
  std::string log_fil_flds;                 // LogFilFlds: 24-character column order, or empty
  std::string def_page;                     // DefPage: appended to URLs that end in "/"
  std::vector<std::string> keep_query_pages;  // upper case; a URL containing one keeps its query
  bool keep_all_queries = false;              // the program keeps the query of every URL
  bool uses_cookies = false;                  // the profile tracks session and tracking cookies
  bool count_by_hour_only = false;            // minutes and seconds of DDateTime become 0
  bool unique_date_times = false;             // the complete log is written line by line
  std::string download_extensions;            // ".exe.zip." (the "file" type of the lookup lists)
  std::string known_extensions;  // ".htm.gif." for proxy and cache logs; empty: built-in
  std::string cookie_file;       // Sites/<profile>/Data/Cookie.txt
};

enum class ParseResult : std::uint8_t {
  kNoLine,           // a header, or a line dropped (counted where the reason says so)
  kLine,             // the record holds a line for the engine to count
  kEndFileCutShort,  // the prompt answered: end the file, the run is flagged as cut short
  kEndFileOrvix,     // the prompt answered: end the file, "Orvix" goes to the driver's messages
  kEndFileFtpLog,    // the file is an FTP service's log, not web traffic: none of it is counted
};

class LineParser {
 public:
  // cookies and prompt are not owned and may be null (no cookie tracking; the unattended answer
  // "ignore" for unknown dates).
  LineParser(ParserSettings settings, TfrmCookie* cookies, UnknownDatePrompt* prompt);

  const ParserSettings& settings() const noexcept { return settings_; }

  // Starts a file: the column map is reset (ResetColumnMap), the date order becomes that of the
  // profile ("Auto-detect": year 0, month 1, day 2), the header date and per-file state cleared.
  void BeginFile(std::string_view path);

  // A resumed file: the column map is read back from the file's stored text (SetColumnMap; an
  // empty text changes nothing) and the date order becomes the one the recognised format uses,
  // then the profile's, so a resumed file reads its dates as the first pass did.
  void ResumeFile(std::string_view q_values);

  // The format signs of the first lines of a file, tested before the line is parsed: a tab
  // without "!!" while no format or the common log is recognised gives kFormatTab.
  void TestEarlySigns(const LogLine& line);

  // Parses the current line into info (which the caller has Reset()). Never throws; a line that
  // fails while being parsed is dropped and counted in FailedLineCount().
  ParseResult ParseLine(LogLine& line, TMyInfo& info);

  // The referrer and agent of the next line from the companion logs of a split access log
  // (empty: none). They stand in for the line's own referrer and agent where the line has none
  // (the column is absent, empty or "-"), and are read as the columns would be. The texts must
  // stay valid until ParseLine returns; BeginFile clears them.
  void SetCompanionValues(std::string_view referer, std::string_view agent) noexcept {
    companion_referer_ = referer;
    companion_agent_ = agent;
  }

  ColumnMap& column_map() noexcept { return map_; }
  const ColumnMap& column_map() const noexcept { return map_; }
  int LogFormat() const noexcept { return map_.LogFormat; }

  // Lines dropped because their date could not be read (or that the prompt refused).
  std::int64_t BadDateCount() const noexcept { return bad_date_count_; }
  // Lines dropped because parsing them failed.
  std::int64_t FailedLineCount() const noexcept { return failed_line_count_; }
  // Lines dropped for other reasons of the format (a run of equal characters, a proxy request
  // other than GET, a capture-page line without "accessed url", a date past the day-key range).
  std::int64_t DroppedLineCount() const noexcept { return dropped_line_count_; }

  // The search phrase of the last tracking cookie ("detail", "q", "qry" or "query").
  const std::string& SearchPhrase() const noexcept { return search_phrase_; }

  // Parse workers. True when ParseLine would read `line` as a data line that depends on the line
  // and on state no data line changes (the format decided, no header, no line of the first-lines
  // tests, no cookie session, no unique date-times, no prompt that could be asked): a copy of
  // this parser (ApartCopy), given the line's companion values (companion_referer/agent, set for
  // each line), then reads it exactly as this one would, on another thread. The caller counts it
  // here with CountLineReadApart and adds the copy's drops with AddDrops.
  bool ReadsApart(const LogLine& line) const noexcept;
  // A copy for a parse worker: no cookie tracker, no prompt (ReadsApart lines reach neither), no
  // companion values, its drop counts zero.
  LineParser ApartCopy() const;
  std::string_view companion_referer() const noexcept { return companion_referer_; }
  std::string_view companion_agent() const noexcept { return companion_agent_; }
  void CountLineReadApart() noexcept { ++lines_seen_; }
  // Drop counts of lines parsed by a copy.
  struct Drops {
    std::int64_t bad_dates = 0;
    std::int64_t failed = 0;
    std::int64_t left_out = 0;
    Drops& operator+=(const Drops& other) noexcept {
      bad_dates += other.bad_dates;
      failed += other.failed;
      left_out += other.left_out;
      return *this;
    }
  };
  Drops DropCounts() const noexcept {
    return {bad_date_count_, failed_line_count_, dropped_line_count_};
  }
  void AddDrops(const Drops& drops) noexcept {
    bad_date_count_ += drops.bad_dates;
    failed_line_count_ += drops.failed;
    dropped_line_count_ += drops.left_out;
  }

  // The prompt is not raised again for the rest of the run after the answer "all"; the engine
  // carries this over from one profile to the next.
  bool prompt_suppressed() const noexcept { return prompt_suppressed_; }
  void set_prompt_suppressed(bool value) noexcept { prompt_suppressed_ = value; }

 private:
  // Format detection and header lines (log_formats.cpp).
  void DetectFormat(LogLine& line);
  void AdjustNcsaColumns(LogLine& line);
  void TestStemNeighbours(const LogLine& line);
  void ApplyProfileDateOrder() noexcept;
  void ReadFieldsHeader(LogLine& line);
  void ReadLogFormatHeader(LogLine& line);
  void ReadDateHeader(const LogLine& line);
  // Capture-page lines (capture_lines.cpp).
  void RewriteCaptureLine(LogLine& line);
  // The data line (line_parser.cpp), read in the stages below, in this order.
  struct LineTexts {           // the fields of the line that more than one stage reads
    std::string_view date;     // date text (the header's date when the column is absent)
    std::string_view time;     // time text
    std::string_view cookie;   // cookie field
    std::string_view stem;     // the stem field as written (method, URL, query, protocol)
    std::string_view agent;    // agent text before clean-up
    std::string_view referer;  // referrer after clean-up, before its quotes are removed
    std::string_view query;    // the query column when it holds a query
    bool has_query_col = false;
  };
  ParseResult ReadDataLine(LogLine& line, const FormatTraits& format, TMyInfo& info);
  // ReadDataLine for the line that has just chosen the format; a line that does not read under
  // it gives the format back (LeaveFormatUndecided).
  ParseResult ReadDecidingLine(LogLine& line, const FormatTraits& format, TMyInfo& info);
  void LeaveFormatUndecided(LogLine& line) noexcept;
  ParseResult Dropped() noexcept;  // counts a line that a rule of the format drops
  // A user name with blanks in a common log line: its words become one field.
  void JoinUserWithBlanks(LogLine& line) const noexcept;
  // Bytes, host and status; false drops the line (a proxy request other than GET).
  bool ReadStatus(const LogLine& line, const FormatTraits& format, LineTexts& texts, TMyInfo& info);
  void ReadCookies(const LogLine& line, LineTexts& texts, TMyInfo& info);
  void ReadTrackingCookie(std::string_view cookie, std::string_view query, TMyInfo& info);
  void ReadDateAndTimeTexts(const LogLine& line, const FormatTraits& format, LineTexts& texts,
                            TMyInfo& info);
  // Year, month and day from the date text; false when the month name is not one.
  bool SplitDate(std::string_view date_text, TMyInfo& info);
  void ReadAddresses(const LogLine& line, const FormatTraits& format, TMyInfo& info);
  void ReadCacheResult(const LogLine& line, const FormatTraits& format, TMyInfo& info);
  // The URL of the request; false drops the line (a run of equal characters).
  bool ReadUrl(const LogLine& line, LineTexts& texts, TMyInfo& info);
  void ReadAgentAndReferer(const LogLine& line, LineTexts& texts, TMyInfo& info);
  static void ReadTimeParts(const FormatTraits& format, std::string_view time_text,
                            TMyInfo& info) noexcept;
  // The date-time of the line (0 when its parts do not make one), the time zone applied.
  double BuildDateTime(const LogLine& line, const FormatTraits& format, TMyInfo& info);
  void DaySerial(int year, int month, int day);  // serial_ of that day, cached
  void ApplySessionAddress(double value, TMyInfo& info);
  ParseResult UnknownDate(const LogLine& line);
  void AddDefaultPage(TMyInfo& info);
  void ReadQueryParams(const LogLine& line, LineTexts& texts, TMyInfo& info);
  void ApplyKeptQueries(const LineTexts& texts, TMyInfo& info);
  void ReadFileType(const FormatTraits& format, TMyInfo& info);
  // Unknown values, the date-time from the text parts, the hour and week keys and the hits.
  void FinishRecord(const LogLine& line, const FormatTraits& format, TMyInfo& info);

  ParserSettings settings_;
  TfrmCookie* cookies_;
  UnknownDatePrompt* prompt_;
  PageTexts keep_query_pages_;  // settings_.keep_query_pages, compiled
  DottedList image_types_;
  DottedList download_types_;
  DottedList known_types_;
  ColumnMap map_;
  bool prompt_suppressed_ = false;
  std::int64_t bad_date_count_ = 0;
  std::int64_t failed_line_count_ = 0;
  std::int64_t dropped_line_count_ = 0;
  std::int64_t lines_seen_ = 0;
  std::string path_;
  std::string search_phrase_;
  std::string header_date_;
  std::string header_time_;
  bool log_format_header_seen_ = false;
  // A "#Fields:" or "!!LOG_FORMAT" header named the columns: a stem is a whole URL then (a
  // comma in it is part of the path).
  bool columns_named_ = false;
  // A "#Fields:" header of a blank-separated file: its lines are split the W3C way (see
  // LogLine::quotes_open_fields_only), also after a resume, whose headers were read by another
  // reader.
  bool w3c_fields_ = false;
  // While the line that chose the format is read: the column map and separator before it.
  struct UndecidedFormat {
    ColumnMap map;
    char separator;
  };
  std::optional<UndecidedFormat> undecided_;
  // Set by TestEarlySigns for the line it is given next to ParseLine.
  std::optional<UndecidedFormat> early_sign_undecided_;
  int ftp_checks_left_ = 0;  // data lines after a "#Fields:" header still tested for FTP commands

  // Referrer and agent of the current line from split companion logs.
  std::string_view companion_referer_;
  std::string_view companion_agent_;

  // Per-line scratch, reused (no allocation per line once grown).
  std::string scratch_query_;
  std::string scratch_stem_;
  std::string scratch_referer_;
  std::string scratch_date_;
  std::string scratch_user_;
  std::string scratch_client_;
  std::string scratch_agent_;
  std::string scratch_tmp_;
  std::string scratch_capture_query_;  // the query field of a rewritten capture line
  std::string date_format_text_;
  ResplitScratch resplit_;

  // Date cache for ordered logs: the last date text and what it gave.
  std::string cached_date_text_;
  int cached_key_ = -1;  // format and date order the cached parts were made with
  FixedString<4> cached_year_;
  FixedString<30> cached_month_;
  FixedString<15> cached_day_;
  bool cached_bad_month_ = false;
  // Day serial of the last date built.
  int serial_year_ = 0;
  int serial_month_ = 0;
  int serial_day_ = 0;
  double serial_ = 0;
  double week_serial_ = -1;  // day of the week number below
  std::int32_t week_no_ = 0;

  // Session cookie of the previous line and the address it gave.
  std::string last_session_;
  std::string last_session_address_;
  bool cookie_file_loaded_ = false;

  // Unique date-times of the complete log.
  double previous_date_time_ = 0;
  double unique_offset_ = 0;
};

}  // namespace orv::merge
