/*
 * Parses delimited text into a flat array of strings and reads, converts and sorts it by row and
 * field index. LoadFromFile checks and reads the file, then hands its bytes to LoadFromText, which
 * maps the header's columns to fields and appends one block of cells a record. Values stay text in
 * memory: Logical, Integer and Float convert on every call, and SortBy compares through them.
 * Views returned by Text and Trimmed point into the cells, so a load, Close or SortBy ends their
 * validity.
 */
#include "shared/memtable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <numeric>
#include <sstream>
#include <system_error>

#include "base/ascii.h"

namespace orv::shared {

MemTable::MemTable(std::string name, std::vector<FieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

// The name is trimmed because header cells may carry blanks around it. When two fields share a
// name, the first declared one wins.
int MemTable::FieldIndex(std::string_view name) const {
  const std::string_view want = ascii::Trim(name);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (ascii::EqualsIgnoreCase(fields_[i].name, want)) return static_cast<int>(i);
  return -1;
}

void MemTable::Close() {
  cells_.clear();
  rows_ = 0;
  active_ = false;
}

Status MemTable::LoadFromFile(const std::filesystem::path& file, char delimiter) {
  // Emptying the table before any check is what leaves it empty and inactive on each error return
  // below.
  Close();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return Status::NotFound("The list file " + file.string() + " does not exist.");
  if (!std::filesystem::is_regular_file(file, ec))
    return Status::Io("The list file " + file.string() + " is not a file.");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int err = errno;
    return Status::Io("The list file " + file.string() +
                          " cannot be read: " + std::generic_category().message(err) + ".",
                      err);
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  // Only a read error on the file counts here. An empty file sets the fail bit of buf, not of in,
  // so it goes on to load as an active table without records.
  if (in.bad()) return Status::Io("The list file " + file.string() + " cannot be read.");
  LoadFromText(buf.str(), delimiter);
  return Status::Ok();
}

void MemTable::LoadFromText(std::string_view text, char delimiter) {
  Close();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<int> column_field;
  bool header = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first line is taken as the header even when it is blank; column_field then holds, for
    // each column, its field index or -1.
    if (header) {
      header = false;
      std::size_t start = 0;
      while (start <= line.size()) {
        std::size_t stop = line.find(delimiter, start);
        if (stop == std::string_view::npos) stop = line.size();
        column_field.push_back(FieldIndex(line.substr(start, stop - start)));
        start = stop + 1;
      }
      continue;
    }
    if (line.empty()) continue;
    const std::size_t base = cells_.size();
    // The whole record is added as empty strings first, so a short line still fills its block and
    // cells_ keeps exactly rows_ * fields_.size() entries.
    cells_.resize(base + fields_.size());
    std::size_t start = 0;
    // Values beyond the header's columns are ignored. The test is <= so that a delimiter at the
    // end yields a last empty value: for "a" and a tab, start becomes 2, equal to the size, and
    // the second column reads as empty.
    for (std::size_t col = 0; col < column_field.size() && start <= line.size(); ++col) {
      std::size_t stop = line.find(delimiter, start);
      if (stop == std::string_view::npos) stop = line.size();
      const int field = column_field[col];
      if (field >= 0) {
        std::string_view value = line.substr(start, stop - start);
        const FieldDef& def = fields_[static_cast<std::size_t>(field)];
        if (def.kind == FieldKind::kText && def.width > 0 &&
            value.size() > static_cast<std::size_t>(def.width))
          value = value.substr(0, static_cast<std::size_t>(def.width));
        cells_[base + static_cast<std::size_t>(field)] = std::string(value);
      }
      start = stop + 1;
    }
    ++rows_;
  }
  active_ = true;
}

std::string_view MemTable::Text(std::size_t row, int field) const {
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size() || row >= rows_) return {};
  // With 4 fields, row 2 and field 1 give cell 2 * 4 + 1 = 9.
  return cells_[row * fields_.size() + static_cast<std::size_t>(field)];
}

std::string_view MemTable::Trimmed(std::size_t row, int field) const {
  return ascii::Trim(Text(row, field));
}

bool MemTable::Logical(std::size_t row, int field) const {
  const std::string_view v = Trimmed(row, field);
  return ascii::EqualsIgnoreCase(v, "T") || ascii::EqualsIgnoreCase(v, "True") ||
         ascii::EqualsIgnoreCase(v, "Y") || ascii::EqualsIgnoreCase(v, "Yes") || v == "1";
}

std::int64_t MemTable::Integer(std::size_t row, int field) const {
  std::string_view v = Trimmed(row, field);
  // std::from_chars accepts a minus sign but no plus sign, so a leading "+" has to go first.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::int64_t out = 0;
  const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
  // Text after the number is ignored, so "12abc" gives 12; a number too large for 64 bits gives 0,
  // like text without a number.
  return res.ec == std::errc() ? out : 0;
}

double MemTable::Float(std::size_t row, int field) const {
  std::string_view v = Trimmed(row, field);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double out = 0;
  const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
  return res.ec == std::errc() ? out : 0;
}

void MemTable::SortBy(int field, bool descending) {
  if (field < 0 || static_cast<std::size_t>(field) >= fields_.size() || rows_ < 2) return;
  const FieldKind kind = fields_[static_cast<std::size_t>(field)].kind;
  std::vector<std::size_t> order(rows_);
  // Row numbers are sorted instead of cells, because the comparison reads the cells by row and
  // needs them to stay in place until the order is settled.
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto less = [&](std::size_t a, std::size_t b) {
    switch (kind) {
      case FieldKind::kInteger:
        return Integer(a, field) < Integer(b, field);
      case FieldKind::kFloat:
        return Float(a, field) < Float(b, field);
      case FieldKind::kLogical:
        return !Logical(a, field) && Logical(b, field);
      case FieldKind::kText:
        break;
    }
    const std::string_view x = Text(a, field), y = Text(b, field);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char cx = ascii::ToLower(x[i]), cy = ascii::ToLower(y[i]);
      // Comparing as unsigned places bytes from 0x80 up after ASCII whether or not char is signed.
      // When one text begins the other, the shorter comes first.
      if (cx != cy) return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy);
    }
    return x.size() < y.size();
  };
  if (descending) {
    // Swapping the arguments keeps equal keys in their old order, which reversing an ascending
    // result would not: keys 1, 2a, 2b become 2a, 2b, 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(b, a); });
  } else {
    std::stable_sort(order.begin(), order.end(), less);
  }
  std::vector<std::string> sorted;
  sorted.reserve(cells_.size());
  const std::size_t width = fields_.size();
  // order names each row once, so every string can be moved out instead of copied.
  for (std::size_t r : order)
    for (std::size_t f = 0; f < width; ++f) sorted.push_back(std::move(cells_[r * width + f]));
  cells_ = std::move(sorted);
}

}  // namespace orv::shared
