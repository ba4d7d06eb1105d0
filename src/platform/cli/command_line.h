#pragma once
// The command-line convention every program of the system follows:
//   --help (-h)     the usage, the options and what the program does, on standard output; status 0
//   --version       the program's name and the project version; status 0
//   a wrong call    one line naming the fault and the hint "Try '<program> --help'." on standard
//                   error; status 2
// Options are long options ("--from 20240101" or "--from=20240101"), some with a one-letter form;
// every other word is an operand. "--" ends the options.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

inline constexpr int kExitUsage = 2;

struct Option {
  std::string_view name;      // long name without the dashes: "from"
  char letter = 0;            // one-letter form, 0 when there is none
  std::string_view argument;  // the value's name in the help ("yyyymmdd"); empty: takes none
  std::string_view help;      // one line
};

// An option without a value, and one with a value. `letter` 0: no one-letter form.
constexpr Option Flag(std::string_view name, char letter, std::string_view help) {
  return Option{name, letter, {}, help};
}
constexpr Option Valued(std::string_view name, char letter, std::string_view argument,
                        std::string_view help) {
  return Option{name, letter, argument, help};
}

struct Program {
  std::string_view name;     // "orvreport"
  std::string_view usage;    // the lines after "usage: ", each beginning with the name
  std::string_view summary;  // what the program does, a short paragraph
  std::span<const Option> options;
  std::string_view details;  // printed after the options (exit status, environment)
};

// The options and operands of one call, in the order given.
class Arguments {
 public:
  bool Has(std::string_view option) const;
  // The value of the last occurrence of `option`, or nullopt.
  std::optional<std::string> Value(std::string_view option) const;
  // Every value of `option`, in order.
  std::vector<std::string> Values(std::string_view option) const;
  const std::vector<std::string>& operands() const { return operands_; }

  void AddOption(std::string name, std::string value) {
    given_.push_back({std::move(name), std::move(value)});
  }
  void AddOperand(std::string operand) { operands_.push_back(std::move(operand)); }

 private:
  struct Given {
    std::string name;
    std::string value;
  };
  std::vector<Given> given_;
  std::vector<std::string> operands_;
};

// What parsing a call gave: the arguments, or the exit status of a call that is answered already
// (--help, --version, a wrong call).
struct Parsed {
  Arguments arguments;
  std::optional<int> exit_status;
};

// Parses argv[1..argc). --help and --version are always there; a program lists only its own
// options. Writes the help or the version to `out` and a wrong call's message to `err`.
Parsed Parse(const Program& program, int argc, char* const* argv, std::ostream& out,
             std::ostream& err);

// The text --help prints.
std::string HelpText(const Program& program);

// "<program> <version>".
std::string VersionText(const Program& program);

// Writes "<program>: <message>" and the hint to `err` and returns kExitUsage: for a call that
// the program itself finds wrong after parsing (a missing operand, a bad value).
int UsageError(const Program& program, std::string_view message, std::ostream& err);

}  // namespace orv::cli
