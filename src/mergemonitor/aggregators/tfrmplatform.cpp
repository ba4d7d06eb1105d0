#include "mergemonitor/aggregators/tfrmplatform.h"

#include <array>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {

// A rule matches when every one of its texts occurs in the agent (any of `alternatives` stands
// for the first text when given).
struct PlatformRule {
  std::array<std::string_view, 2> texts;  // all must occur (an empty text is no test)
  std::string_view alternative;           // occurring alone also matches
  std::string_view platform;
};

constexpr PlatformRule kRules[] = {
    // Current systems first: their agents carry version numbers that the digit tests of the
    // older rules below would mistake ("Chrome/116" holds "16", "Safari/537.36" holds "95").
    {{"windows nt 10.0", ""}, "windows+nt+10.0", "Windows 10/11"},
    {{"windows nt 6.3", ""}, "windows+nt+6.3", "Windows 8.1"},
    {{"windows nt 6.2", ""}, "windows+nt+6.2", "Windows 8"},
    {{"windows nt 6.1", ""}, "windows+nt+6.1", "Windows 7"},
    {{"windows nt 6.0", ""}, "windows+nt+6.0", "Windows Vista"},
    {{"windows phone", ""}, "windows+phone", "Windows Phone"},
    {{"android", ""}, {}, "Android"},
    {{"iphone", ""}, "ipad", "iOS"},
    {{"ipod", ""}, {}, "iOS"},
    {{"; cros ", ""}, ";+cros+", "Chrome OS"},
    // The rules below name the "+" forms; agents written with blanks mean the same systems.
    {{"windows nt 5.0", ""}, {}, "Windows 2000"},
    {{"windows nt 5.2", ""}, {}, "Windows 2003"},
    {{"windows nt 5.1", ""}, {}, "Windows XP"},
    {{"windows 98", "win 9x 4."}, {}, "Windows ME"},
    // The rule table of the platform statistics, in its order.
    {{"windows+nt+5.0", ""}, {}, "Windows 2000"},
    {{"windows+nt+5.2", ""}, {}, "Windows 2003"},
    {{"windows+nt+5.1", ""}, "windows xp", "Windows XP"},
    {{"windows me", ""}, {}, "Windows ME"},
    {{"windows+2000", ""}, {}, "Windows 2000"},
    {{"windows+98", "win+9x+4."}, {}, "Windows ME"},
    {{"windows ce", ""}, {}, "Windows CE"},
    // The number follows "win" itself: "Chrome/16" or "Safari/537.95" is no Windows version.
    {{"win16", ""}, "windows 3.1", "Windows 3.x"},
    {{"win95", ""}, "windows 95", "Windows 95"},
    {{"windows+95", ""}, {}, "Windows 95"},
    {{"win98", ""}, "windows 98", "Windows 98"},
    {{"windows+98", ""}, {}, "Windows 98"},
    {{"winnt", ""}, {}, "Windows NT"},
    {{"win", "nt 5"}, {}, "Windows 2000"},
    {{"win", "nt"}, {}, "Windows NT"},
    {{"linux", ""}, {}, "Linux"},
    {{"hp-ux", ""}, {}, "Hewlett Packard Unix"},
    {{"os/2", ""}, {}, "OS/2"},
    {{"macintosh", ""}, {}, "Macintosh"},
    {{"sunos", ""}, {}, "SunOS"},
    {{"x window", ""}, {}, "X Window"},
    {{"unix", ""}, {}, "Unix"},
    {{"win32", ""}, {}, "Win32"},
    {{"windows", "32"}, {}, "Win32"},
    {{"mac_powerpc", ""}, {}, "Mac PowerPC"},
    {{"webtv", ""}, {}, "WebTV"},
    {{"palmos", ""}, {}, "PalmOS"},
};

// A text beginning "win" is found only at the start of a word ("darwin" is no Windows).
bool Holds(std::string_view lower_agent, std::string_view text) noexcept {
  if (text.empty()) return true;
  const bool word_start = text.substr(0, 3) == "win";
  for (std::size_t at = lower_agent.find(text); at != std::string_view::npos;
       at = lower_agent.find(text, at + 1)) {
    if (!word_start || at == 0 || !ascii::IsAlpha(lower_agent[at - 1])) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Aggregator> TfrmPlatform::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmPlatform>(def, ctx);
}

std::string_view TfrmPlatform::IdentifyPlatform(std::string_view agent) noexcept {
  char buf[200];
  const std::size_t n = agent.size() < sizeof buf ? agent.size() : sizeof buf;
  for (std::size_t i = 0; i < n; ++i) buf[i] = ascii::ToLower(agent[i]);
  const std::string_view lower(buf, n);
  for (const PlatformRule& r : kRules) {
    const bool first =
        Holds(lower, r.texts[0]) || (!r.alternative.empty() && Holds(lower, r.alternative));
    if (first && Holds(lower, r.texts[1])) return r.platform;
  }
  return "Unknown";
}

void TfrmPlatform::Hold(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) HoldDay(DayText(line.DDateTime));
}

Status TfrmPlatform::AddLine(TMyInfo& line) {
  const std::string_view platform = platforms_.Get(line.WholeAgent(), IdentifyPlatform);
  const DayText day(line.DDateTime);
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(platform, def_.keys[1].width).Add({}, def_.keys[2].width);
  const std::string_view texts[] = {day.view(), platform, {}};
  bool inserted = false;
  auto node = FindOrCreate(kb.view(), texts, &inserted);
  if (!node.ok()) return node.status();
  Node& n = **node;
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  line.PlatforNDX.assign(n.index.view());
  return Status::Ok();
}

}  // namespace orv::agg
