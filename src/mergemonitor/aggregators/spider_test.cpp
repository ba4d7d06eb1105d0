/*
 * Decides whether a line comes from a spider through a chain of tests that stops at the first hit:
 * short name, agent, requested URL, fixed address.
 */
#include "mergemonitor/aggregators/spider_test.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/browser_rules.h"

namespace orv::agg {

bool IsSpiderClient(const TMyInfo& line, std::string_view client, const RunSettings& settings,
                    AgentMemo<bool>& spider_agents) {
  const std::string_view brow = ascii::Trim(line.BrowserName.view());
  if (!brow.empty()) {
    const std::string& names = settings.spider_names;
    for (std::size_t pos = names.find('['); pos != std::string::npos;
         pos = names.find('[', pos + 1)) {
      // The closing bracket must follow at once, so part of a longer name is no match. With names
      // "[ab][abc]" and brow "abc", pos 0 gives end 4, a '['; pos 4 gives end 8, a ']', and the
      // texts agree.
      const std::size_t end = pos + 1 + brow.size();
      if (end < names.size() && names[end] == ']' &&
          names.compare(pos + 1, brow.size(), brow.data(), brow.size()) == 0)
        return true;
    }
  }
  if (spider_agents.Get(line.WholeAgent(), IsSpiderAgent)) return true;
  const std::string_view url = line.URL;
  if (url.find("robots.txt") != std::string_view::npos) return true;
  if (url.find("pad") != std::string_view::npos && url.find(".xml") != std::string_view::npos)
    return true;
  return !settings.spider_address.empty() && ascii::Trim(settings.spider_address) == client;
}

}  // namespace orv::agg
