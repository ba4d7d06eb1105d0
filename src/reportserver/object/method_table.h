#pragma once
// The method table of the report server object: every method by name with its parameters, and
// the call of one method over named text arguments. The command-line caller and the web host
// both call through it. A method whose work is not built yet answers "not available yet".
//
// Host-owned parameters (the folders, the comment window, the schedule values) are never taken
// from the arguments: the host sets them.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/object/torv_viewer_asp.h"

namespace orv::object {

// Argument name -> value, names compared without case.
struct NameLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
using NamedArgs = std::map<std::string, std::string, NameLess>;

struct MethodInfo {
  std::string_view name;
  std::string_view params;  // the parameter names, "," between them ("" for none)
  std::string_view does;    // what it does, for the method list
  bool built = false;
};

// Every method in the object's order.
std::span<const MethodInfo> MethodTable();
const MethodInfo* FindMethod(std::string_view name);
// True for the parameters that only the host sets.
bool IsHostOwned(std::string_view param);

// NotFound for a name that is no method; Invalid for an argument the method has no parameter
// of, or a host-owned one.
Status CheckArguments(std::string_view name, const NamedArgs& args);

// Calls one method (CheckArguments first). NotFound for a name that is no method; Invalid for an
// argument the method has no parameter of, or a host-owned one; NotYet for a method not built.
Result<std::string> CallMethod(TOrvViewerASP& object, std::string_view name, const NamedArgs& args);

// The report run of a schedule as its host (the merge monitor) starts it: CreateAllReports
// (arguments checked as by CallMethod) for the schedule `schedule_number`, whose row gives the
// output and delivery. The number is the host's, never an argument.
Result<std::string> CallScheduledReportRun(TOrvViewerASP& object, const NamedArgs& args,
                                           std::int64_t schedule_number);

}  // namespace orv::object
