/*
 * Turns a command line into collected options and operands, or into text already written plus an
 * exit status. Parse builds a getopt_long table from the program's options with help and version
 * added at the end, and HelpText prints the same rows in the same order. A caller must look at
 * exit_status first: when it is set, the arguments hold just what was read before the call was
 * answered. getopt_long keeps process-wide state, so two calls of Parse must not overlap.
 */
#include "platform/cli/command_line.h"

#include <getopt.h>

#include <algorithm>

#ifndef ORV_VERSION
#define ORV_VERSION "0"
#endif

namespace orv::cli {

namespace {

constexpr Option kHelp = Flag("help", 'h', "print this help and exit");
constexpr Option kVersion = Flag("version", 0, "print the version and exit");

// getopt_long reports a long option by the index of its row; a one-letter option by the letter.
// Long-only options get codes above any letter.
constexpr int kFirstLongCode = 256;

std::string Hint(const Program& program) {
  return "Try '" + std::string(program.name) + " --help' for more information.";
}

// The left part of "-h, --help" is 2 + 4 + 6 = 12 characters, padded with 16 spaces to column 28.
// An option without a letter gets four spaces instead, so the long names line up.
void AppendOptionLine(std::string& text, const Option& option) {
  std::string left = "  ";
  left += option.letter != 0 ? std::string("-") + option.letter + ", " : std::string("    ");
  left += "--";
  left += option.name;
  if (!option.argument.empty()) {
    left += ' ';
    left += option.argument;
  }
  constexpr std::size_t kColumn = 28;
  // At least two spaces must part the columns: a left part of 26 characters still fits, one of 27
  // gets its own line and the help starts on the next.
  if (left.size() + 2 > kColumn) {
    text += left + "\n" + std::string(kColumn, ' ');
  } else {
    text += left + std::string(kColumn - left.size(), ' ');
  }
  text += option.help;
  text += '\n';
}

}  // namespace

bool Arguments::Has(std::string_view option) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&](const Given& g) { return g.name == option; });
}

std::optional<std::string> Arguments::Value(std::string_view option) const {
  // Searching from the back makes a later option override an earlier one: "--from=1 --from=2"
  // gives "2". An option that takes no value yields an empty string when given, not nullopt.
  for (auto it = given_.rbegin(); it != given_.rend(); ++it)
    if (it->name == option) return it->value;
  return std::nullopt;
}

std::vector<std::string> Arguments::Values(std::string_view option) const {
  std::vector<std::string> values;
  for (const Given& g : given_)
    if (g.name == option) values.push_back(g.value);
  return values;
}

std::string HelpText(const Program& program) {
  std::string text = "usage: ";
  std::string_view usage = program.usage;
  bool first = true;
  while (!usage.empty()) {
    const std::size_t nl = usage.find('\n');
    // Seven spaces are the width of "usage: ", so later usage lines stand under the first.
    if (!first) text += "       ";
    text += usage.substr(0, nl);
    text += '\n';
    first = false;
    usage = nl == std::string_view::npos ? std::string_view() : usage.substr(nl + 1);
  }
  text += '\n';
  text += program.summary;
  if (!program.summary.ends_with('\n')) text += '\n';
  text += "\nOptions:\n";
  for (const Option& option : program.options) AppendOptionLine(text, option);
  AppendOptionLine(text, kHelp);
  AppendOptionLine(text, kVersion);
  if (!program.details.empty()) {
    text += '\n';
    text += program.details;
    if (!program.details.ends_with('\n')) text += '\n';
  }
  return text;
}

std::string VersionText(const Program& program) {
  return std::string(program.name) + " (Orvanta) " + ORV_VERSION;
}

int UsageError(const Program& program, std::string_view message, std::ostream& err) {
  err << program.name << ": " << message << "\n" << Hint(program) << "\n";
  return kExitUsage;
}

Parsed Parse(const Program& program, int argc, char* const* argv, std::ostream& out,
             std::ostream& err) {
  Parsed parsed;
  std::vector<Option> all(program.options.begin(), program.options.end());
  all.push_back(kHelp);
  all.push_back(kVersion);

  // getopt_long wants the option names as C strings that live through the parse.
  std::vector<std::string> names;
  names.reserve(all.size());
  for (const Option& o : all) names.emplace_back(o.name);
  // The rows point into the strings of names, so names must not grow or change from here until the
  // parse ends.
  std::vector<option> table;
  std::string letters = ":";  // a leading ':' reports a missing value as ':' rather than '?'
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool takes = !all[i].argument.empty();
    const int code = all[i].letter != 0 ? all[i].letter : kFirstLongCode + static_cast<int>(i);
    // With a null flag pointer getopt_long returns the row's code instead of storing it somewhere.
    // The third row without a letter, for example, reports 256 + 2 = 258.
    table.push_back({names[i].c_str(), takes ? required_argument : no_argument, nullptr, code});
    if (all[i].letter != 0) {
      letters += all[i].letter;
      if (takes) letters += ':';
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});

  // getopt_long keeps its position in process-wide variables; reset them for this parse.
  optind = 0;
  // Stops getopt_long from printing its own messages; the wording comes from UsageError and goes
  // to err.
  opterr = 0;
  // getopt_long moves operands behind the options as it goes, so it works on a copy and the
  // caller's argv keeps its order.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  while (true) {
    const int code = getopt_long(argc, args.data(), letters.c_str(), table.data(), nullptr);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      const std::string word = optind > 0 && optind <= argc && args[optind - 1] != nullptr
                                   ? std::string(args[optind - 1])
                                   : std::string();
      std::string what;
      // For a long option glibc leaves optopt 0 when the name is unknown or ambiguous, and sets it
      // to the row's code when a value was given to an option that takes none. That tells the two
      // '?' cases apart.
      if (word.starts_with("--")) {
        const std::string name = word.substr(0, word.find('='));
        if (code == ':')
          what = "the option " + name + " needs a value";
        else if (optopt != 0)
          what = "the option " + name + " takes no value";
        else
          what = "unknown option " + name;
      } else {
        const std::string name = std::string("-") + static_cast<char>(optopt);
        what = code == ':' ? "the option " + name + " needs a value" : "unknown option " + name;
      }
      parsed.exit_status = UsageError(program, what, err);
      return parsed;
    }
    const Option* found = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const int own = all[i].letter != 0 ? all[i].letter : kFirstLongCode + static_cast<int>(i);
      // The scan goes on to the last row, so of two rows with one letter the later wins. Help
      // stands behind the program's own options, and -h therefore means help.
      if (own == code) found = &all[i];
    }
    if (found == nullptr) continue;
    // Words are answered in order: "--help --bad" prints the help, while "--bad --help" is a usage
    // error.
    if (found->name == kHelp.name) {
      out << HelpText(program);
      parsed.exit_status = 0;
      return parsed;
    }
    if (found->name == kVersion.name) {
      out << VersionText(program) << "\n";
      parsed.exit_status = 0;
      return parsed;
    }
    // Stored under the full long name, so a one-letter form or an abbreviation that getopt_long
    // accepts is found by the same name.
    parsed.arguments.AddOption(
        std::string(found->name),
        found->argument.empty() || optarg == nullptr ? std::string() : std::string(optarg));
  }
  for (int i = optind; i < argc; ++i) parsed.arguments.AddOperand(args[i]);
  return parsed;
}

}  // namespace orv::cli
