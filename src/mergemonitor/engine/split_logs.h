#pragma once
// NCSA split logs: an access log written beside a referrer log ("<referring URL> -> <path>", one
// line per request that carried a referrer) and an agent log (one user agent per request that
// carried one). Nothing but their order ties the three files together, and a server writes a
// companion line only for requests that have the header, so the files have different line
// counts. SplitLogJoin gives each access line its referrer and agent:
//
//   - Requests are the access lines with a quoted request of at least a method and a path.
//     Lines without one (a 400 for a connection that sent nothing, a comment) get no companion
//     lines, except an empty agent ("-") or an empty referrer path waiting at the head of its log
//     (servers that write a companion line for every request).
//   - The agent log is read in step with the requests: each request takes the next agent line.
//   - The referrer log is matched on the path: a request takes the first of the next
//     kRefererLookAhead unused referrer lines whose path (before any "?") is its own path. Lines
//     may come a little out of order; a request without a referrer takes none, and a referrer line
//     that no request takes within kRefererMaxAge requests is dropped.
//
// Resume: Position() is where the companions stand after the last access line handed to Take:
// the agent offset, and the offset of the oldest referrer line not used yet together with the
// lines after it that were used (or dropped). Stored beside the access file's resume position and
// committed with it, it lets a later run go on exactly where the saved lines ended: no referrer
// or agent line is used twice, and none that waited in the look-ahead is lost.
//
// One join serves one access file at a time; not shared between threads.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/core/split_log_names.h"

namespace orv::merge {

// The path of the request of an NCSA access line (the second word of its first quoted field, up
// to any "?"); empty when the line has no such request.
std::string_view NcsaRequestPath(std::string_view line);

// Where the companions of an access file stand (the text kept in FilesRead).
struct SplitLogPosition {
  std::int64_t agent_offset = 0;    // bytes of the agent log used
  std::int64_t referer_offset = 0;  // start of the oldest referrer line not used yet
  std::uint64_t referer_taken = 0;  // bit i: the line i lines after that one is used or dropped

  // "agent=<offset>;referer=<offset>;taken=<hex>".
  std::string Text() const;
  // nullopt for a text that is not of that form (an empty text included).
  static std::optional<SplitLogPosition> Parse(std::string_view text);
  bool operator==(const SplitLogPosition&) const = default;
};

// A companion log read line by line, with the byte offset after the lines used. The line end is
// the one its first line shows (a lone carriage return, or a line feed with or without one).
class CompanionLog {
 public:
  CompanionLog() = default;
  ~CompanionLog();
  CompanionLog(const CompanionLog&) = delete;
  CompanionLog& operator=(const CompanionLog&) = delete;

  // Opens path at offset_bytes; an offset beyond the end of the file (the file was replaced by a
  // shorter one) starts it again at 0. Io when the file cannot be opened.
  Status Open(const std::string& path, std::int64_t offset_bytes);
  void Close();
  bool is_open() const noexcept { return file_ != nullptr; }

  // The next line without its line end; false at the end of the file. Stays the same until
  // Consume(); valid until the next Peek after a Consume().
  bool Peek(std::string_view* line);
  void Consume();
  // Bytes used: the offset just after the last line consumed.
  std::int64_t offset() const noexcept { return offset_bytes_; }

 private:
  std::FILE* file_ = nullptr;
  char delimiter_ = '\n';
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::int64_t offset_bytes_ = 0;
  std::int64_t pending_bytes_ = -1;  // bytes of the peeked line with its line end; -1: none
  std::string_view pending_;
};

class SplitLogJoin {
 public:
  static constexpr int kRefererLookAhead = 8;
  static constexpr int kRefererMaxAge = 32;

  SplitLogJoin() = default;
  SplitLogJoin(const SplitLogJoin&) = delete;
  SplitLogJoin& operator=(const SplitLogJoin&) = delete;

  // Opens the companions that exist, at `from` (the stored position) or at their starts. A
  // companion that cannot be opened is left out; its failure is returned after the other one is
  // open.
  Status Open(const SplitLogPaths& paths, const SplitLogPosition& from = {});
  void Close();
  bool active() const noexcept { return agent_.is_open() || referer_.is_open(); }
  bool agent_open() const noexcept { return agent_.is_open(); }
  bool referer_open() const noexcept { return referer_.is_open(); }

  // The companions of the next access line (its cleaned text); referer() and agent() hold them
  // until the next Take (empty: none).
  void Take(std::string_view access_line);
  const std::string& referer() const noexcept { return referer_value_; }
  const std::string& agent() const noexcept { return agent_value_; }

  SplitLogPosition Position() const;
  // How far each companion has been read (the resume rows of the companions themselves).
  std::int64_t agent_read_offset() const noexcept { return agent_.offset(); }
  std::int64_t referer_read_offset() const noexcept { return referer_.offset(); }

  // Referrer lines dropped because no request took them in time; requests that found the agent
  // log at its end.
  std::int64_t referers_dropped() const noexcept { return referers_dropped_; }
  std::int64_t agents_missing() const noexcept { return agents_missing_; }

 private:
  struct Entry {
    std::int64_t start_offset = 0;  // offset of the line in the referrer log
    std::int64_t line_no = 0;       // line number counted from the opening position
    std::int64_t read_at = 0;       // request number when it was read
    bool used = false;              // taken by a request, or dropped
    std::string referrer;
    std::string path;
  };

  void TakeAgent(bool request);
  void TakeReferer(std::string_view path, bool request);
  bool ReadReferer();  // one more unused referrer line into the window; false at the end
  void MarkUsed(std::size_t idx);
  void DropStale();
  int unused_count() const noexcept { return unused_; }

  CompanionLog agent_;
  CompanionLog referer_;
  std::deque<Entry> window_;
  int unused_ = 0;
  std::int64_t next_line_no_ = 0;
  std::uint64_t skip_mask_ = 0;  // lines used before a resume (bit i: line number i)
  std::int64_t requests_ = 0;
  std::string referer_value_;
  std::string agent_value_;
  std::int64_t referers_dropped_ = 0;
  std::int64_t agents_missing_ = 0;
};

}  // namespace orv::merge
