/*
 * Pairs each access log line with a referrer and a user agent from two companion files, and turns
 * the point reached into a short text that a later run can parse and continue from. CompanionLog
 * peeks at a line and counts its bytes only once it is consumed, so an offset falls on a line
 * boundary. SplitLogJoin keeps the referrer lines read ahead in window_, whose front entry is
 * always an unused one. Open comes first, then Take once per access line in file order, and
 * Position before Close, since Close clears what Position reads.
 */
#include "mergemonitor/engine/split_logs.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "mergemonitor/parser/engine_helpers.h"

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

// Width of referer_taken and skip_mask_. Window entries must span fewer line numbers than this, or
// a used line could not be given a bit.
constexpr int kMaskBits = 64;

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A text of an NCSA referrer line: the referring URL and the requested path (before any "?").
struct RefererLine {
  std::string_view referrer;
  std::string_view path;
};
RefererLine SplitRefererLine(std::string_view line) {
  const std::size_t arrow = line.rfind(" -> ");
  if (arrow == std::string_view::npos) return {ascii::Trim(line), {}};
  std::string_view path = ascii::Trim(line.substr(arrow + 4));
  path = path.substr(0, path.find('?'));
  return {ascii::Trim(line.substr(0, arrow)), path};
}

bool IsEmptyValue(std::string_view text) {
  text = ascii::Trim(text);
  return text.empty() || text == "-";
}

// The whole text must be digits of the base: "12x" fails because the parse stops before the end.
// The sign test is needed because from_chars accepts a minus for signed types.
bool ReadNumber(std::string_view text, std::int64_t* out, int base = 10) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *out, base);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && *out >= 0;
}

}  // namespace

// For a quoted field "GET /a.html?x=1 HTTP/1.0" the result is "/a.html"; a field of one word, such
// as "-", gives an empty view. The result points into line, so it is valid only as long as that
// text is.
std::string_view NcsaRequestPath(std::string_view line) {
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return {};
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  std::string_view request = ascii::Trim(line.substr(open + 1, close - open - 1));
  const std::size_t blank = request.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view target = ascii::TrimLeft(request.substr(blank + 1));
  target = target.substr(0, target.find(' '));
  target = target.substr(0, target.find('?'));
  return target;
}

// ---- SplitLogPosition ----

std::string SplitLogPosition::Text() const {
  char hex[24];
  const auto r = std::to_chars(hex, hex + sizeof hex, referer_taken, 16);
  return "agent=" + std::to_string(agent_offset) + ";referer=" + std::to_string(referer_offset) +
         ";taken=" + std::string(hex, r.ptr);
}

// Items may come in any order and a repeated name overwrites the earlier value, but each of the
// three names must appear. An unknown name, or an item without "=", rejects the whole text; one
// semicolon at the end does no harm.
std::optional<SplitLogPosition> SplitLogPosition::Parse(std::string_view text) {
  text = ascii::Trim(text);
  SplitLogPosition p;
  bool agent = false, referer = false, taken = false;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view item = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = item.substr(0, eq), value = item.substr(eq + 1);
    std::int64_t number = 0;
    if (name == "agent" && ReadNumber(value, &number)) {
      p.agent_offset = number;
      agent = true;
    } else if (name == "referer" && ReadNumber(value, &number)) {
      p.referer_offset = number;
      referer = true;
    } else if (name == "taken" && !value.empty() && value.size() <= 16) {
      const auto r =
          std::from_chars(value.data(), value.data() + value.size(), p.referer_taken, 16);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return std::nullopt;
      taken = true;
    } else {
      return std::nullopt;
    }
  }
  if (!agent || !referer || !taken) return std::nullopt;
  return p;
}

// ---- CompanionLog ----

CompanionLog::~CompanionLog() {
  Close();
  // getdelim allocates and grows this buffer with malloc, so it is released with free. Close
  // leaves it alone, which lets the next file reuse it.
  std::free(buffer_);
}

Status CompanionLog::Open(const std::string& path, std::int64_t offset_bytes) {
  Close();
  delimiter_ = LineEndOf(path) == 1 ? '\r' : '\n';
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return Status::Io("the companion log " + path + " cannot be opened");
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // An offset equal to the size is kept: it means that nothing has been added since the last run.
  if (ec || offset_bytes < 0 || static_cast<std::uintmax_t>(offset_bytes) > size) offset_bytes = 0;
  if (fseeko(file_, static_cast<off_t>(offset_bytes), SEEK_SET) != 0) {
    Close();
    return Status::Io("the companion log " + path + " cannot be read");
  }
  offset_bytes_ = offset_bytes;
  return Status::Ok();
}

void CompanionLog::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  offset_bytes_ = 0;
  pending_bytes_ = -1;
  pending_ = {};
}

// Repeated calls return the same pending line without reading on. The view points into buffer_,
// which the next getdelim may overwrite or move.
bool CompanionLog::Peek(std::string_view* line) {
  if (file_ == nullptr) return false;
  if (pending_bytes_ < 0) {
    const ssize_t got = getdelim(&buffer_, &capacity_, delimiter_, file_);
    if (got <= 0) return false;
    // Counted with the line end, before it is stripped below: "abc\r\n" adds 5 to the offset when
    // consumed, though the caller sees 3 characters.
    pending_bytes_ = got;
    std::string_view text(buffer_, static_cast<std::size_t>(got));
    if (!text.empty() && text.back() == delimiter_) text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    pending_ = text;
  }
  *line = pending_;
  return true;
}

void CompanionLog::Consume() {
  if (pending_bytes_ < 0) return;
  offset_bytes_ += pending_bytes_;
  pending_bytes_ = -1;
  pending_ = {};
}

// ---- SplitLogJoin ----

Status SplitLogJoin::Open(const SplitLogPaths& paths, const SplitLogPosition& from) {
  Close();
  Status first;
  if (Exists(paths.agent)) {
    if (Status s = agent_.Open(paths.agent, from.agent_offset); !s.ok()) first = s;
  }
  if (Exists(paths.referer)) {
    if (Status s = referer_.Open(paths.referer, from.referer_offset); !s.ok() && first.ok()) {
      first = s;
    }
    // A referrer log that was replaced by a shorter one starts again at 0, with nothing used.
    skip_mask_ = referer_.offset() == from.referer_offset ? from.referer_taken : 0;
  }
  return first;
}

// The totals of dropped referrer lines and missing agents are not reset here, so they add up over
// the files this object joins.
void SplitLogJoin::Close() {
  agent_.Close();
  referer_.Close();
  window_.clear();
  unused_ = 0;
  next_line_no_ = 0;
  skip_mask_ = 0;
  requests_ = 0;
  referer_value_.clear();
  agent_value_.clear();
}

void SplitLogJoin::Take(std::string_view access_line) {
  // Counts access lines with or without a request, and does so before the companions are read,
  // because the age of a waiting referrer line is measured against it.
  ++requests_;
  const std::string_view path = NcsaRequestPath(access_line);
  const bool request = !path.empty();
  TakeAgent(request);
  TakeReferer(path, request);
}

void SplitLogJoin::TakeAgent(bool request) {
  agent_value_.clear();
  if (!agent_.is_open()) return;
  std::string_view line;
  if (!agent_.Peek(&line)) {
    if (request) ++agents_missing_;
    return;
  }
  // A line without a request takes only an empty agent (written for every request).
  if (!request && !IsEmptyValue(line)) return;
  agent_value_.assign(ascii::Trim(line));
  agent_.Consume();
}

bool SplitLogJoin::ReadReferer() {
  std::string_view line;
  while (referer_.Peek(&line)) {
    const std::int64_t line_no = next_line_no_++;
    const std::int64_t start = referer_.offset();
    // The range test comes first because shifting a 64-bit value by 64 or more is undefined.
    const bool used_before = line_no < kMaskBits && ((skip_mask_ >> line_no) & 1) != 0;
    if (used_before) {
      referer_.Consume();
      // Kept as used while an older line waits, so the next position still passes over it.
      if (!window_.empty()) window_.push_back(Entry{start, line_no, requests_, true, {}, {}});
      continue;
    }
    // The span the position can describe is bounded: the oldest waiting line gives way.
    while (!window_.empty() && line_no - window_.front().line_no >= kMaskBits) {
      MarkUsed(0);
      ++referers_dropped_;
    }
    const RefererLine parts = SplitRefererLine(line);
    // The two texts are copied because the parts are views into the log's buffer, which the next
    // read replaces.
    Entry e{start, line_no, requests_, false, std::string(parts.referrer), std::string(parts.path)};
    referer_.Consume();
    window_.push_back(std::move(e));
    ++unused_;
    return true;
  }
  return false;
}

// An entry used in the middle stays in the window as a marker, since Position needs its line
// number; only used entries at the front are removed. Any reference to the entry may be dangling
// afterwards.
void SplitLogJoin::MarkUsed(std::size_t idx) {
  Entry& e = window_[idx];
  if (!e.used) {
    e.used = true;
    --unused_;
  }
  while (!window_.empty() && window_.front().used) window_.pop_front();
}

void SplitLogJoin::DropStale() {
  for (std::size_t i = 0; i < window_.size(); ++i) {
    Entry& e = window_[i];
    if (e.used) continue;
    // Entries are in reading order, so read_at never falls along the window. A line read at
    // request 10 is still kept at request 42 and dropped at 43.
    if (requests_ - e.read_at <= kRefererMaxAge) break;  // younger lines follow
    e.used = true;
    --unused_;
    ++referers_dropped_;
  }
  while (!window_.empty() && window_.front().used) window_.pop_front();
}

void SplitLogJoin::TakeReferer(std::string_view path, bool request) {
  referer_value_.clear();
  if (!referer_.is_open()) return;
  DropStale();
  // Without a request, only a referrer line whose path is empty or "-" fits.
  auto matches = [&](const Entry& e) { return request ? e.path == path : IsEmptyValue(e.path); };
  // The first kRefererLookAhead unused lines, read as far as needed.
  int seen = 0;
  for (std::size_t i = 0;; ++i) {
    if (i == window_.size()) {
      if (seen >= kRefererLookAhead || !ReadReferer()) return;
      // ReadReferer may have dropped the oldest lines: start the look again.
      i = static_cast<std::size_t>(-1);
      seen = 0;
      continue;
    }
    Entry& e = window_[i];
    if (e.used) continue;
    if (!request && seen > 0) return;  // only the line at the head
    if (matches(e)) {
      // The text is moved out before MarkUsed, which may remove this entry from the window.
      referer_value_ = std::move(e.referrer);
      MarkUsed(i);
      return;
    }
    if (++seen >= kRefererLookAhead) return;
  }
}

SplitLogPosition SplitLogJoin::Position() const {
  SplitLogPosition p;
  p.agent_offset = agent_.offset();
  std::int64_t base_line = next_line_no_;
  if (window_.empty()) {
    p.referer_offset = referer_.offset();
  } else {
    p.referer_offset = window_.front().start_offset;
    base_line = window_.front().line_no;
    for (const Entry& e : window_) {
      if (e.used) p.referer_taken |= std::uint64_t{1} << (e.line_no - base_line);
    }
  }
  // Lines used before a resume that have not been read again yet.
  for (std::int64_t line_no = next_line_no_; line_no < kMaskBits; ++line_no) {
    if (((skip_mask_ >> line_no) & 1) != 0 && line_no - base_line < kMaskBits)
      p.referer_taken |= std::uint64_t{1} << (line_no - base_line);
  }
  return p;
}

}  // namespace orv::merge
