#pragma once
// Value: one datum handed to the command server (a bound parameter) or read back from it
// (a result cell, an evaluated expression, a memory variable).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orv::foxpro {

class Value {
 public:
  enum class Kind : std::uint8_t { kNull, kLogical, kInteger, kReal, kText };

  Value() = default;
  static Value Null() { return Value(); }
  static Value Logical(bool b) {
    Value v;
    v.data_ = b;
    return v;
  }
  static Value Integer(std::int64_t i) {
    Value v;
    v.data_ = i;
    return v;
  }
  static Value Real(double d) {
    Value v;
    v.data_ = d;
    return v;
  }
  static Value Text(std::string s) {
    Value v;
    v.data_ = std::move(s);
    return v;
  }

  Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
  bool is_null() const noexcept { return kind() == Kind::kNull; }
  bool is_number() const noexcept { return kind() == Kind::kInteger || kind() == Kind::kReal; }
  bool is_text() const noexcept { return kind() == Kind::kText; }

  bool logical() const { return std::get<bool>(data_); }
  std::int64_t integer() const { return std::get<std::int64_t>(data_); }
  double real() const { return std::get<double>(data_); }
  const std::string& text() const { return std::get<std::string>(data_); }

  // The value as a number: integers and reals as they are, logicals 1/0, text and null 0.
  double AsDouble() const noexcept;
  // The value as text, the way result lines show it: null "", logical "True"/"False", integers
  // in decimal, reals in the shortest form that keeps 15 significant digits ("12.5", "3").
  std::string ToText() const;

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string> data_;
};

// Text of a real number with up to 15 significant digits, never in the C locale's way
// (the decimal point is always "."), integral values without a fraction.
std::string FormatReal(double d);

// One bound parameter: the dialect writes it as ?name (letters, digits, underscore; case-blind).
struct Param {
  std::string name;
  Value value;
};
using Params = std::vector<Param>;

// The rows of a query: column names (upper case, as stored) and values.
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
  // Index of the column of that name (case-blind), or -1.
  int ColumnIndex(std::string_view name) const noexcept;
};

}  // namespace orv::foxpro
