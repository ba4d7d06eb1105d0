#pragma once
// SqlFragment: a piece of command text for the query server together with the values that its
// placeholders stand for.
//
// The report engine assembles every query from pieces. Text written in this program's code (key
// columns, aggregates, joins) goes into a fragment as text; every value that comes from a request,
// a table or a log goes in as a bound parameter: the text gets one placeholder "?" and the value is
// kept beside it, in placeholder order. Joining fragments keeps texts and values in step, so a
// finished query has exactly one value per placeholder and no value ever becomes command text.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::report {

// One bound value: a text, an integer or a real.
using SqlParam = std::variant<std::string, std::int64_t, double>;

class SqlFragment {
 public:
  SqlFragment() = default;
  // Trusted text (from this program's code); it must hold no placeholder of its own.
  SqlFragment(std::string_view text) : text_(text) {}        // NOLINT: implicit on purpose
  SqlFragment(const char* text) : text_(text) {}             // NOLINT: implicit on purpose
  SqlFragment(std::string text) : text_(std::move(text)) {}  // NOLINT: implicit on purpose

  // A lone placeholder with its value.
  static SqlFragment Param(SqlParam value);

  const std::string& text() const noexcept { return text_; }
  const std::vector<SqlParam>& params() const noexcept { return params_; }
  bool empty() const noexcept { return text_.empty(); }

  SqlFragment& Append(std::string_view text) {
    text_.append(text);
    return *this;
  }
  SqlFragment& Append(const char* text) { return Append(std::string_view(text)); }
  SqlFragment& Append(const std::string& text) { return Append(std::string_view(text)); }
  SqlFragment& Append(const SqlFragment& other);
  SqlFragment& AppendParam(SqlParam value);

  SqlFragment& operator+=(std::string_view text) { return Append(text); }
  SqlFragment& operator+=(const char* text) { return Append(std::string_view(text)); }
  SqlFragment& operator+=(const std::string& text) { return Append(std::string_view(text)); }
  SqlFragment& operator+=(const SqlFragment& other) { return Append(other); }

  // Inserts `piece` in front of the first occurrence of `marker` (compared without case) and
  // returns true, or leaves the fragment unchanged and returns false when the marker is absent.
  // The marker is looked for outside quoted literals only.
  bool InsertBefore(std::string_view marker, const SqlFragment& piece);

  void Clear() {
    text_.clear();
    params_.clear();
  }

  friend bool operator==(const SqlFragment&, const SqlFragment&) = default;

 private:
  std::string text_;
  std::vector<SqlParam> params_;
};

SqlFragment operator+(SqlFragment a, const SqlFragment& b);
SqlFragment operator+(SqlFragment a, std::string_view b);
SqlFragment operator+(SqlFragment a, const char* b);

// A text parameter for use with `like`: the LIKE wildcards "%" and "_" and the escape character
// itself are escaped with "\" so that the value matches only itself, and the given wildcard
// pattern is put around it ("%" + value + "%" for a contains-test).
std::string EscapeLikeValue(std::string_view value);

// Number of placeholders ("?" outside quoted literals) in a text.
std::size_t CountPlaceholders(std::string_view text);

}  // namespace orv::report
