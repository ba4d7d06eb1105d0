#pragma once
// Whether a line's client is a spider: the one test of the client records, whichever statistic
// creates the record (the addresses of good lines, or the errors of a crawler whose first request
// failed), and the same as the browser recogniser's spider type.

#include <string_view>

#include "mergemonitor/aggregators/agent_memo.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

using merge::TMyInfo;

// True when the line's client counts as a spider: the browser recogniser takes its agent for a
// spider or robot (by name or by the robot signs, see browser_rules.h), its browser short name is
// in the spider list ("[name]"), it asks for "robots.txt" or for a path with both "pad" and
// ".xml", or it is the fixed spider address. `spider_agents` keeps the recogniser's answer per
// agent for the caller's next lines.
bool IsSpiderClient(const TMyInfo& line, std::string_view client, const RunSettings& settings,
                    AgentMemo<bool>& spider_agents);

}  // namespace orv::agg
