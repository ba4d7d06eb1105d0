#include "platform/foxpro/value.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"

namespace orv::foxpro {

double Value::AsDouble() const noexcept {
  switch (kind()) {
    case Kind::kLogical:
      return std::get<bool>(data_) ? 1.0 : 0.0;
    case Kind::kInteger:
      return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::kReal:
      return std::get<double>(data_);
    case Kind::kNull:
    case Kind::kText:
      return 0.0;
  }
  return 0.0;
}

std::string FormatReal(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Inf" : "-Inf";
  if (d == std::floor(d) && std::fabs(d) < 9.2e18) {
    return std::to_string(static_cast<std::int64_t>(d));
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  std::string out(buf, res.ptr);
  // to_chars may choose exponent form for small or large magnitudes; keep it, it is exact enough.
  return out;
}

std::string Value::ToText() const {
  switch (kind()) {
    case Kind::kNull:
      return "";
    case Kind::kLogical:
      return std::get<bool>(data_) ? "True" : "False";
    case Kind::kInteger:
      return std::to_string(std::get<std::int64_t>(data_));
    case Kind::kReal:
      return FormatReal(std::get<double>(data_));
    case Kind::kText:
      return std::get<std::string>(data_);
  }
  return "";
}

int ResultSet::ColumnIndex(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (ascii::EqualsIgnoreCase(columns[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace orv::foxpro
