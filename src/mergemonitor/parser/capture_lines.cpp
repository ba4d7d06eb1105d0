// Lines of the live-capture pages VLCapture.asp and VCCapture.asp: the page records the visitor's
// request in its query ("path=...&ref=...&addr=...&agt=..."); these lines are rewritten into the
// ordinary request fields before they are read. The values stay data: they only replace fields.

#include <string_view>

#include "base/text.h"
#include "mergemonitor/parser/line_parser.h"

namespace orv::merge {

namespace {

// Puts value into the field of column c (extending the line with empty fields when needed).
void SetField(const ColumnMap& m, Col c, std::string_view value, LogLine& line) noexcept {
  if (!m.Present(c)) return;
  const int idx = m[c] + m.ColumnShift;
  if (idx < 0 || idx >= kMaxFields) return;
  while (line.field_count <= idx) line.fields[static_cast<std::size_t>(line.field_count++)] = {};
  line.fields[static_cast<std::size_t>(idx)] = value;
}

}  // namespace

void LineParser::RewriteCaptureLine(LogLine& line) {
  const ColumnMap& m = map_;
  const std::string_view stem = m.Get(line, kColStem);
  if (!text::Contains(stem, "VLCapture.asp") && !text::Contains(stem, "VCCapture.asp")) return;

  // 1. "++" in the query stands for "&".
  scratch_query_.clear();
  const std::string_view raw_query = m.Get(line, kColQuery);
  for (std::size_t i = 0; i < raw_query.size(); ++i) {
    if (raw_query[i] == '+' && i + 1 < raw_query.size() && raw_query[i + 1] == '+') {
      scratch_query_ += '&';
      ++i;
    } else {
      scratch_query_ += raw_query[i];
    }
  }
  std::string_view query = scratch_query_;

  // 2. Without a referrer field, the referrer comes from "ref=" of the query: the address, then
  //    "?" and its own query unless the address already holds it. The request's query stays as it
  //    is for step 3 (it still names the page, the client and the agent).
  const std::string_view referer = m.Get(line, kColReferer);
  if (referer.empty() || referer == "-") {
    const std::size_t at = query.find("ref=");
    if (at != std::string_view::npos) {
      std::string_view ref = query.substr(at + 4);
      std::string_view ref_query;
      const std::size_t q = ref.find('?');
      if (q != std::string_view::npos) {
        ref_query = ref.substr(q + 1);
        ref = ref.substr(0, q);
      }
      scratch_referer_.assign(ref);
      if (!ref_query.empty() && !text::Contains(scratch_referer_, ref_query)) {
        scratch_referer_ += '?';
        scratch_referer_ += ref_query;
      }
      SetField(m, kColReferer, scratch_referer_, line);
    }
  }

  // 3. The query items name the request fields; the others stay in the query.
  scratch_capture_query_.clear();
  bool first = true;
  bool searched = false;
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view item = query.substr(pos, amp - pos);
    pos = amp + 1;
    if (ascii::TrimControls(item).empty()) {
      if (amp >= query.size()) break;
      continue;
    }
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      if (first) break;
      if (amp >= query.size()) break;
      continue;
    }
    first = false;
    const std::string_view name = item.substr(0, eq);
    const std::string_view value = item.substr(eq + 1);
    if (name == "path" || name == "url") {
      SetField(m, kColStem, value, line);
    } else if (name == "search") {
      SetField(m, kColQuery, value, line);
      searched = true;
    } else if (name == "ref") {
      SetField(m, kColReferer, value, line);
    } else if (name == "addr") {
      SetField(m, kColClient, value, line);
    } else if (name == "user") {
      SetField(m, kColUser, value, line);
    } else if (name == "agt") {
      SetField(m, kColAgent, value, line);
    } else {
      if (!scratch_capture_query_.empty()) scratch_capture_query_ += '&';
      scratch_capture_query_ += item;
    }
    if (amp >= query.size()) break;
  }
  // The items carried on become the query, unless a "search" item named it.
  if (!first && !searched) SetField(m, kColQuery, scratch_capture_query_, line);
}

}  // namespace orv::merge
