/*
 * Supplies error texts as compile-time constants where the wording is fixed and as small inline
 * functions where a name or position goes in. The functions assemble their text through Cat,
 * mostly with Quoted around the name, and return a new string. No state is kept, so they can be
 * called in any order.
 */
#pragma once
// Every message of the command server in one place, so callers and tests compare against the
// same text. Messages with a name in them take it as written by the caller.

#include <string>
#include <string_view>

namespace orv::foxpro::msg {

inline constexpr std::string_view kTypeMismatch = "Operator/operand type mismatch";
inline constexpr std::string_view kNoFolder = "No folder is set: send set default to first";
inline constexpr std::string_view kNoTableInArea = "No table is open in the current work area";
inline constexpr std::string_view kPackNeedsExclusive =
    "The table must be opened exclusively (use <table> exclusive) before pack";
inline constexpr std::string_view kIntoTableNeedsName = "INTO TABLE needs a table name here";
// The parser accepts a function call wherever an expression may stand, so this rule has to be
// checked after parsing.
inline constexpr std::string_view kAggregateNotAllowed =
    "Aggregate functions are not allowed in WHERE, GROUP BY or a FOR condition";
inline constexpr std::string_view kNoRows = "The query gave no rows";

// Joins texts by appending (no temporary strings; also keeps clear of a false -Wrestrict
// warning of g++ 12 on `"literal" + std::string`).
template <typename... Parts>
std::string Cat(const Parts&... parts) {
  // The fold appends the parts from left to right. Each must convert to std::string_view, so a
  // number goes through std::to_string first; such a temporary lives until the call is over.
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

inline std::string Quoted(std::string_view s) { return Cat("\"", s, "\""); }

inline std::string UnknownTable(std::string_view name) {
  return Cat("Table ", Quoted(name), " does not exist");
}
inline std::string UnknownColumn(std::string_view name) {
  return Cat("Column ", Quoted(name), " is not found");
}
inline std::string UnknownAlias(std::string_view name) {
  return Cat("Alias ", Quoted(name), " is not found");
}
inline std::string AliasTwice(std::string_view name) {
  return Cat("Alias ", Quoted(name), " is used twice in the FROM list");
}
inline std::string UnknownFunction(std::string_view name) {
  return Cat("Function ", Quoted(name), " is not known");
}
inline std::string WrongArguments(std::string_view name) {
  return Cat("Function ", Quoted(name), " was given the wrong number of arguments");
}
// The name follows a question mark, as in a command, instead of standing in quotes: id gives
// "Parameter ?id has no value".
inline std::string UnboundParam(std::string_view name) {
  return Cat("Parameter ?", std::string(name), " has no value");
}
inline std::string UnknownVariable(std::string_view name) {
  return Cat("Variable ", Quoted(name), " is not found");
}
inline std::string FolderNotFound(std::string_view path) {
  return Cat("Folder ", Quoted(path), " does not exist");
}
inline std::string FolderRefused(std::string_view path) {
  return Cat("Folder ", Quoted(path), " is outside the base folder");
}
inline std::string TableNotOurs(std::string_view name) {
  return Cat("Table ", Quoted(name),
             " already exists and was not made by the command server; it is not overwritten");
}
inline std::string BadResultName(std::string_view name) {
  return Cat("Result table name ", Quoted(name), " is not a plain name");
}
// pos is an offset from 0 while the message counts from 1, so pos 4 is shown as character 5.
inline std::string At(std::string_view what, std::size_t pos) {
  return Cat(what, " (at character ", std::to_string(pos + 1), ")");
}

}  // namespace orv::foxpro::msg
