/*
 * Finds the browser behind each line's agent text and counts visits per day and browser. Recognise
 * copies the result into the line, going through the last agent seen, then the agent cache, then
 * the recognition rules. AddLine later reads the browser back from the line, so detection normally
 * comes first. At the flush, NodeValues supplies the descriptive fields for new records.
 */
#include "mergemonitor/aggregators/tfrmbrowser.h"

#include <cstring>

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {
// The order is fixed by NodeValues, which fills its values by position: short name, five flags,
// type.
constexpr std::string_view kOnAppend[] = {"BROWSHORT",  "HASFRAMES",  "HASVBSCR", "HASJAVASCR",
                                          "HASJAVAAPP", "HASACTIVEX", "BRTYPE"};
// The agent cache is dropped when it grows past this many agents.
constexpr std::size_t kMaxCachedAgents = 20000;
// The line holds the flags and then the type.
static_assert(sizeof(TMyInfo::BrowserFound::flags) == sizeof(BrowserExtra::flags) + 1);
}  // namespace

TfrmBrowser::TfrmBrowser(const AggregatorDef& def, const RunContext& ctx)
    : IndexedAggregator(def, ctx, "BROWSERNDX"), agents_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmBrowser::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmBrowser>(def, ctx);
}

const BrowserInfo& TfrmBrowser::IdentifyBrowser(std::string_view agent) {
  RecogniseBrowser(agent, &info_);
  // Without a "(" the find gives npos and the whole agent is searched. The match is
  // case-sensitive: "msnbot/1.0 (x)" becomes a spider, while "Mozilla/4.0 (msnbot)" is left as the
  // rules found it.
  const std::string_view head = agent.substr(0, agent.find('('));
  if (head.find("Girabot") != std::string_view::npos ||
      head.find("msnbot") != std::string_view::npos)
    info_.type = '1';
  return info_;
}

const TfrmBrowser::Cached& TfrmBrowser::Recognised(std::string_view agent) {
  KeyBuilder kb;
  kb.Add(agent, kMaxKeyPartWidth);
  if (const Cached* c = agents_.Find(kb.view())) return *c;
  // Runs before the insert, so the cache never holds more than kMaxCachedAgents entries. current_
  // points into the cache and has to be reset with it.
  if (agents_.size() >= kMaxCachedAgents) {
    agents_.Clear();
    current_ = nullptr;
  }
  // The result refers to info_, which the next recognition overwrites, so its values are copied
  // into the cache entry.
  const BrowserInfo& info = IdentifyBrowser(agent);
  Cached& c = agents_.FindOrInsert(kb.view());
  c.browser.Set(info.browser);
  c.extra.short_name.Set(info.short_name);
  c.extra.flags[0] = info.has_frames;
  c.extra.flags[1] = info.has_vbscript;
  c.extra.flags[2] = info.has_javascript;
  c.extra.flags[3] = info.has_java_applets;
  c.extra.flags[4] = info.has_activex;
  c.extra.type = info.type;
  return c;
}

void TfrmBrowser::Recognise(TMyInfo& line) {
  // Makes detection idempotent: a line already handled by PrepareLine passes through the kDetect
  // step without touching the agent cache.
  if (line.Browser.found) return;
  // Lines of one visitor come in runs: the agent of the line before costs no look-up.
  if (current_ == nullptr || line.WholeAgent() != current_agent_) {
    // current_ and current_agent_ change together; if only one did, the next line with an equal
    // agent would get another agent's browser.
    current_ = &Recognised(line.WholeAgent());
    current_agent_.assign(line.WholeAgent());
  }
  const Cached& c = *current_;
  line.BrowserName.assign(c.extra.short_name.view());
  line.Browser.browser.assign(c.browser.view());
  std::memcpy(line.Browser.flags, c.extra.flags, sizeof c.extra.flags);
  // The type follows the flags: flags take positions 0 to 4 and the type position 5. AddLine reads
  // them back by the same layout.
  line.Browser.flags[sizeof c.extra.flags] = c.extra.type;
  line.Browser.found = true;
}

Status TfrmBrowser::Take(Call call, TMyInfo& line) {
  if (call == Call::kDetect) {
    Recognise(line);
    return Status::Ok();
  }
  if (call == Call::kAddLine) return AddLine(line);
  return Status::Ok();
}

void TfrmBrowser::Hold(Call call, TMyInfo& line) {
  if (call == Call::kDetect) Recognise(line);
  // The day comes from DDateOnly, the same field AddLine builds its key from.
  if (call == Call::kAddLine) HoldDay(DayText(line.DDateOnly));
}

Status TfrmBrowser::AddLine(TMyInfo& line) {
  // Detection ran for this line's agent earlier in its steps (the agent may be cleared since);
  // a line given to AddLine alone counts under the browser found last.
  const Cached* c = line.Browser.found    ? nullptr
                    : current_ != nullptr ? current_
                                          : &Recognised(line.WholeAgent());
  // A null c means the line carries its own detection result; otherwise the cache entry supplies
  // both name and extras.
  const std::string_view browser = c != nullptr ? c->browser.view() : line.Browser.browser.view();
  const DayText day(line.DDateOnly);
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(browser, def_.keys[1].width).Add({}, def_.keys[2].width);
  const std::string_view texts[] = {day.view(), browser, {}};
  bool inserted = false;
  auto node = FindOrCreate(kb.view(), texts, &inserted);
  if (!node.ok()) return node.status();
  Node& n = **node;
  // Only the visit that creates the node sets the extras. Later visits with the same browser name
  // but other flags add to the sums and leave these values alone.
  if (inserted) {
    if (c != nullptr) {
      n.extra = c->extra;
    } else {
      n.extra.short_name.Set(line.BrowserName.view());
      std::memcpy(n.extra.flags, line.Browser.flags, sizeof n.extra.flags);
      n.extra.type = line.Browser.flags[sizeof n.extra.flags];
    }
  }
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  line.BrowserNDX.assign(n.index.view());
  return Status::Ok();
}

std::span<const std::string_view> TfrmBrowser::OnAppendFields() const { return kOnAppend; }

// Fills on_append in the order of kOnAppend. The flags have no terminating zero, so they are
// copied by count into the caller's scratch string, followed by the type. The one-character views
// point into that string, which therefore has to be complete before they are taken and must
// outlive this call. Position 0 goes to HASFRAMES and position 5 to BRTYPE.
void TfrmBrowser::NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                             std::span<FlushValue> always,
                             std::array<std::string, 4>& scratch) const {
  (void)key, (void)always;
  on_append[0] = FlushValue::Text(n.extra.short_name.view());
  scratch[0].assign(n.extra.flags, 5);
  scratch[0].push_back(n.extra.type);
  for (std::size_t i = 0; i < 6; ++i)
    on_append[1 + i] = FlushValue::Text(std::string_view(scratch[0]).substr(i, 1));
}

}  // namespace orv::agg
