// Field reading and writing of Table, and the text and date helpers of the layer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/ascii.h"
#include "platform/xbase/table.h"
#include "platform/xbase/table_impl.h"

namespace orv::xbase {

using detail::Value;

namespace {

// Days from 1 Mar of year 0 style civil calendar (proleptic Gregorian), as day counts since
// 1970-01-01; the layer only needs the difference to 30 Dec 1899.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of its year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 first to get a floored
  // 400-year era; this keeps yoe within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year with 1 March as 0. For 30 December the month index is 9, (153 * 9 + 2) / 5
  // gives the 275 days before December, and adding 30 - 1 gives 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days; 719468 is the distance from 1 March of year 0 to 1 January
  // 1970.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil for a day count relative to 1970-01-01. DateTextToDayNumber relies on
// the two being exact inverses to detect impossible dates.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The three corrections take out the leap days seen so far, so that dividing by 365 does not run
  // into the next year too early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the March-based year: January and February go back to the following calendar year.
  y += m <= 2;
}

// Works out to -25569, so 1 January 1970 has day number 25569.
const std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);

// Whole numbers print without decimal point or exponent; the 9e15 limit stays below 2^53, where
// each whole double is exact. Others get up to 15 significant digits, so 0.1 gives "0.1" rather
// than its binary expansion.
std::string NumberToText(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Lenient reading for the getters: text gives its leading number ("12abc" is 12, "abc" is 0), and
// null or blob gives 0. ParseNumber is the strict counterpart used for writing.
double ValueToDouble(const Value& v) {
  switch (v.type) {
    case Value::Type::kInt:
      return static_cast<double>(v.i);
    case Value::Type::kReal:
      return v.d;
    case Value::Type::kText: {
      const std::string t(ascii::Trim(v.s));
      return std::strtod(t.c_str(), nullptr);
    }
    default:
      return 0;
  }
}

// Returns whether the text was understood; the logical value goes to `out`, which is left alone on
// failure. Blank text counts as a valid false.
bool TextToBool(std::string_view text, bool& out) {
  std::string_view t = ascii::Trim(text);
  if (t.size() == 3 && t[0] == '.' && t[2] == '.') t = t.substr(1, 1);
  if (t.empty()) {
    out = false;
    return true;
  }
  const std::string u = ascii::Upper(t);
  if (u == "T" || u == "Y" || u == "TRUE" || u == "YES" || u == "1") {
    out = true;
    return true;
  }
  if (u == "F" || u == "N" || u == "FALSE" || u == "NO" || u == "0") {
    out = false;
    return true;
  }
  return false;
}

bool ParseNumber(std::string_view text, double& out) {
  const std::string t(ascii::Trim(text));
  if (t.empty()) {
    out = 0;
    return true;
  }
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be consumed, so "12abc" is refused, and so are "inf", "nan" and
  // overflowing input such as "1e999".
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

}  // namespace

std::string CutToWidth(std::string_view text, int width) {
  // A negative width means no limit. Trailing blanks are dropped below even when nothing is cut.
  if (width >= 0 && text.size() > static_cast<std::size_t>(width)) {
    std::size_t cut = static_cast<std::size_t>(width);
    // Never leave half a UTF-8 sequence: back up over continuation bytes to the lead byte when the
    // sequence it starts does not fit.
    std::size_t lead = cut;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    // text[cut] exists because the text is longer than the width. With "ab" followed by a two-byte
    // character and width 3, byte 3 is a continuation byte, lead backs up to 2 and the result is
    // "ab".
    if (lead < cut || (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut = lead;
    text = text.substr(0, cut);
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// "19000101" gives 2 and "20240229" gives 45351; dates before 30 Dec 1899 give negative numbers,
// so callers must compare with 0 and not test the sign.
double DateTextToDayNumber(std::string_view yyyymmdd) {
  const std::string_view t = ascii::Trim(yyyymmdd);
  if (t.size() != 8) return 0;
  for (char c : t)
    if (!ascii::IsDigit(c)) return 0;
  const int y = std::atoi(std::string(t.substr(0, 4)).c_str());
  const auto m = static_cast<unsigned>(std::atoi(std::string(t.substr(4, 2)).c_str()));
  const auto d = static_cast<unsigned>(std::atoi(std::string(t.substr(6, 2)).c_str()));
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  std::int64_t yy;
  unsigned mm, dd;
  const std::int64_t days = DaysFromCivil(y, m, d);
  CivilFromDays(days, yy, mm, dd);
  // An impossible day rolls over into the next month: "20230229" comes back as 1 March, and the
  // mismatch exposes it.
  if (mm != m || dd != d) return 0;  // 31 April and the like
  return static_cast<double>(days - kEpoch);
}

std::string DayNumberToDateText(double day_number) {
  // Keeps the conversion to an integer in range. 31 Dec 9999 is day 2958465, so no representable
  // date is lost; the exact year limits are checked after the conversion.
  if (!std::isfinite(day_number) || std::fabs(day_number) > 3.0e6) return "";
  // A time of day in the fraction is dropped: 45351.75 still gives "20240229".
  const auto whole = static_cast<std::int64_t>(std::floor(day_number));
  if (day_number == 0) return "";
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(whole + kEpoch, y, m, d);
  if (y < 1 || y > 9999) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(y), m, d);
  return buf;
}

namespace detail {

// The empty value for each kind, in the same storage type the setters use; IsBlank is true for
// each of these.
Value BlankValue(const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::kChar:
    case FieldKind::kDate:
    case FieldKind::kMemo:
      return Value::Text("");
    case FieldKind::kLogical:
    case FieldKind::kInteger:
      return Value::Int(0);
    case FieldKind::kNumeric:
      return Value::Real(0);
    case FieldKind::kBytes:
      return Value::Blob("");
  }
  return Value();
}

// An empty default_text gives the same content as BlankValue, since the number parsers return 0
// for it.
Value DefaultValue(const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::kChar:
    case FieldKind::kDate:
    case FieldKind::kMemo:
      return Value::Text(f.default_text);
    case FieldKind::kLogical:
      // Only an exact "T" is true here; the wider spellings TextToBool accepts, such as "Y", do
      // not apply to catalogue defaults.
      return Value::Int(f.default_text == "T" ? 1 : 0);
    case FieldKind::kInteger:
      return Value::Int(std::strtoll(f.default_text.c_str(), nullptr, 10));
    case FieldKind::kNumeric:
      return Value::Real(std::strtod(f.default_text.c_str(), nullptr));
    case FieldKind::kBytes:
      return Value::Blob(f.default_text);
  }
  return Value();
}

}  // namespace detail

// Accessors call this before anything else, so an unknown name throws even when the table is
// closed or browsing. The result is never negative, which makes the callers' cast to size_t valid.
int Table::FieldIdx(std::string_view name) const {
  const int idx = def_->FieldIndex(name);
  if (idx < 0) throw FieldNotFound("table " + def_->name() + " has no field " + std::string(name));
  return idx;
}

std::string Table::GetString(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const FieldDef& f = def_->fields()[i];
  // values runs parallel to def_->fields(). The stored type may differ from the field's kind, as
  // SQLite allows, so the branches below look at v.type as well.
  const Value& v = impl_->values[i];
  switch (f.kind) {
    case FieldKind::kLogical:
      return ValueToDouble(v) != 0 ? "T" : "F";
    case FieldKind::kNumeric:
      return v.type == Value::Type::kNull ? "0" : NumberToText(ValueToDouble(v));
    case FieldKind::kInteger:
      if (v.type == Value::Type::kInt) return std::to_string(v.i);
      return NumberToText(ValueToDouble(v));
    // Only trailing blanks go; leading ones are part of the value. Memo, date and bytes content is
    // returned untouched by the default branch.
    case FieldKind::kChar:
      if (v.type == Value::Type::kText || v.type == Value::Type::kBlob)
        return std::string(ascii::TrimRight(v.s));
      return v.type == Value::Type::kNull ? "" : NumberToText(ValueToDouble(v));
    default:
      if (v.type == Value::Type::kText || v.type == Value::Type::kBlob) return v.s;
      return v.type == Value::Type::kNull ? "" : NumberToText(ValueToDouble(v));
  }
}

double Table::GetDouble(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  // A date is held as "yyyymmdd" text, so plain number parsing would yield 20240229 instead of day
  // 45351.
  if (def_->fields()[i].kind == FieldKind::kDate) return DateTextToDayNumber(impl_->values[i].s);
  return ValueToDouble(impl_->values[i]);
}

std::int64_t Table::GetInt(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const Value& v = impl_->values[i];
  // Returned directly, because a detour through double would round integers beyond 2^53.
  if (v.type == Value::Type::kInt) return v.i;
  const double d =
      def_->fields()[i].kind == FieldKind::kDate ? DateTextToDayNumber(v.s) : ValueToDouble(v);
  // Casting a double outside the int64 range is undefined; 9.2e18 lies just under 2^63.
  if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
  return static_cast<std::int64_t>(d);
}

bool Table::GetBool(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const Value& v = impl_->values[i];
  if (v.type == Value::Type::kText) {
    bool b = false;
    // Text that is no logical value reads as false, whatever else it holds.
    return TextToBool(v.s, b) && b;
  }
  return ValueToDouble(v) != 0;
}

double Table::GetDate(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const Value& v = impl_->values[i];
  // Chosen by stored type, not field kind: "yyyymmdd" text in a character field also reads as a
  // date, while a stored number is taken as the day number itself.
  if (v.type == Value::Type::kText) return DateTextToDayNumber(v.s);
  return ValueToDouble(v);
}

std::string Table::GetBytes(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const Value& v = impl_->values[i];
  if (v.type == Value::Type::kText || v.type == Value::Type::kBlob) return v.s;
  // Numbers and nulls have no byte content of their own, so their display text is given, such as
  // "T" for a true logical.
  return GetString(name);
}

bool Table::IsBlank(std::string_view name) const {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const Value& v = impl_->values[i];
  switch (v.type) {
    case Value::Type::kNull:
      return true;
    case Value::Type::kInt:
      return v.i == 0;
    case Value::Type::kReal:
      return v.d == 0;
    default:
      return ascii::TrimRight(v.s).empty();
  }
}

Status Table::SetString(std::string_view name, std::string_view value) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  ORV_RETURN_IF_ERROR(CheckOpen());
  const FieldDef& f = def_->fields()[i];
  if (state_ == State::kBrowse)
    return Status::Invalid("table " + def_->name() + " is not in edit or insert mode (field " +
                           f.name + ")");
  Value v;
  switch (f.kind) {
    case FieldKind::kChar:
      v = Value::Text(CutToWidth(value, f.width));
      break;
    case FieldKind::kMemo:
      v = Value::Text(value);
      break;
    case FieldKind::kBytes:
      // Cut purely by bytes, with trailing blanks kept; CutToWidth would alter binary content.
      v = Value::Blob(value.substr(0, std::min(value.size(), static_cast<std::size_t>(f.width))));
      break;
    case FieldKind::kLogical: {
      bool b = false;
      if (!TextToBool(value, b))
        return Status::Invalid("\"" + std::string(value) + "\" is no logical value for field " +
                               f.name);
      v = Value::Int(b ? 1 : 0);
      break;
    }
    case FieldKind::kNumeric:
    case FieldKind::kInteger: {
      double d = 0;
      if (!ParseNumber(value, d))
        return Status::Invalid("\"" + std::string(value) + "\" is no number for field " + f.name);
      if (f.kind == FieldKind::kInteger) {
        if (std::fabs(d) > 9.2e18) return Status::Invalid("number too large for field " + f.name);
        // Rounds halves away from zero, so "2.5" stores 3 and "-2.5" stores -3, whereas GetInt
        // truncates. The check above keeps llround within its range.
        v = Value::Int(std::llround(d));
      } else {
        v = Value::Real(d);
      }
      break;
    }
    case FieldKind::kDate: {
      const std::string_view t = ascii::Trim(value);
      // Zero is also the result for blank text, so emptiness is tested first to let a blank date
      // through.
      if (!t.empty() && DateTextToDayNumber(t) == 0)
        return Status::Invalid("\"" + std::string(value) + "\" is no date (yyyymmdd) for field " +
                               f.name);
      v = Value::Text(t);
      break;
    }
  }
  // Reached only after a successful conversion, so a refused value leaves both the field and its
  // dirty mark unchanged.
  impl_->values[i] = std::move(v);
  impl_->dirty[i] = true;
  return Status::Ok();
}

Status Table::SetDouble(std::string_view name, double value) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const FieldDef& f = def_->fields()[i];
  if (!std::isfinite(value))
    return Status::Invalid("a number that is not finite for field " + f.name);
  // The numeric kinds are stored here directly; the other kinds go through SetDate or SetString,
  // which make their own open and state checks.
  switch (f.kind) {
    case FieldKind::kNumeric:
    case FieldKind::kInteger:
    case FieldKind::kLogical: {
      ORV_RETURN_IF_ERROR(CheckOpen());
      if (state_ == State::kBrowse)
        return Status::Invalid("table " + def_->name() + " is not in edit or insert mode (field " +
                               f.name + ")");
      if (f.kind == FieldKind::kNumeric) {
        impl_->values[i] = Value::Real(value);
      } else if (f.kind == FieldKind::kLogical) {
        impl_->values[i] = Value::Int(value != 0 ? 1 : 0);
      } else {
        if (std::fabs(value) > 9.2e18)
          return Status::Invalid("number too large for field " + f.name);
        impl_->values[i] = Value::Int(std::llround(value));
      }
      impl_->dirty[i] = true;
      return Status::Ok();
    }
    case FieldKind::kDate:
      return SetDate(name, value);
    default:
      return SetString(name, NumberToText(value));
  }
}

Status Table::SetInt(std::string_view name, std::int64_t value) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const FieldDef& f = def_->fields()[i];
  // Stored without passing through double, which keeps all 64 bits exact.
  if (f.kind == FieldKind::kInteger) {
    ORV_RETURN_IF_ERROR(CheckOpen());
    if (state_ == State::kBrowse)
      return Status::Invalid("table " + def_->name() + " is not in edit or insert mode (field " +
                             f.name + ")");
    impl_->values[i] = Value::Int(value);
    impl_->dirty[i] = true;
    return Status::Ok();
  }
  // Formatted as an integer so that large values keep every digit; through SetDouble,
  // 10000000000000000 would become "1e+16".
  if (f.kind == FieldKind::kChar || f.kind == FieldKind::kMemo)
    return SetString(name, std::to_string(value));
  return SetDouble(name, static_cast<double>(value));
}

Status Table::SetBool(std::string_view name, bool value) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const FieldKind kind = def_->fields()[i].kind;
  if (kind == FieldKind::kChar || kind == FieldKind::kMemo)
    return SetString(name, value ? "T" : "F");
  return SetDouble(name, value ? 1 : 0);
}

Status Table::SetDate(std::string_view name, double day_number) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  const FieldDef& f = def_->fields()[i];
  // A numeric field keeps the day number itself, fraction included. SetDouble calls back here only
  // for date fields, so the two cannot recurse endlessly.
  if (f.kind == FieldKind::kNumeric) return SetDouble(name, day_number);
  const std::string text = DayNumberToDateText(day_number);
  // Empty text stands for both a blank date and an unrepresentable one; only day number 0 may pass
  // as blank.
  if (day_number != 0 && text.empty())
    return Status::Invalid("day number " + NumberToText(day_number) + " is no date for field " +
                           f.name);
  return SetString(name, text);
}

Status Table::SetBytes(std::string_view name, std::string_view bytes) {
  // The field's kind still decides the conversion: a character field cuts and drops trailing
  // blanks, and a numeric one parses the bytes as text.
  return SetString(name, bytes);
}

// Stores the blank of the kind, not the catalogue default that Append starts from.
Status Table::SetBlank(std::string_view name) {
  const auto i = static_cast<std::size_t>(FieldIdx(name));
  ORV_RETURN_IF_ERROR(CheckOpen());
  const FieldDef& f = def_->fields()[i];
  if (state_ == State::kBrowse)
    return Status::Invalid("table " + def_->name() + " is not in edit or insert mode (field " +
                           f.name + ")");
  impl_->values[i] = detail::BlankValue(f);
  impl_->dirty[i] = true;
  return Status::Ok();
}

}  // namespace orv::xbase
