/*
 * Looks up a stored record by its index-tag key and hands out new record indexes.
 * TagSeeker::Prepare turns the tag's definition into SQL text and one width per key part; Seek
 * relies on both having the same part order. NextIndex fills a counter from the table on first
 * need, through Read or Take, and then counts in memory.
 */
#include "mergemonitor/aggregators/tag_seek.h"

#include "base/ascii.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::agg {

Result<TagSeeker> TagSeeker::Prepare(xbase::Database& db, std::string_view table,
                                     std::string_view tag, std::vector<std::string_view> fields) {
  auto def_or = db.Find(table);
  if (!def_or.ok()) return def_or.status();
  const xbase::TableDef& def = **def_or;
  const xbase::TagDef* t = def.FindTag(tag);
  if (t == nullptr)
    return Status::NotFound("The Index Tag " + std::string(tag) + " was not found.");
  // Must come before the statement is compiled below, since SQLite cannot compile a query on a
  // table that does not exist.
  ORV_RETURN_IF_ERROR(db.EnsureTable(def.name()));
  TagSeeker s;
  s.db_ = &db;
  std::string select = "rowid";
  for (std::string_view f : fields) {
    if (def.FieldIndex(f) < 0)
      return Status::NotFound("field " + std::string(f) + " is not in table " + def.name());
    select += ", " + xbase::QuoteName(ascii::Upper(f));
  }
  std::string where;
  int param = 0;
  // Each part ends in AND, which the _DELETED term closes. Parts A and B, with B ignoring case,
  // give A = ?1 AND B = ?2 COLLATE NOCASE AND _DELETED = 0, with the names quoted.
  for (const xbase::TagDef::Part& p : t->parts) {
    const xbase::FieldDef& f = def.fields()[static_cast<std::size_t>(p.field_idx)];
    where += xbase::QuoteName(f.name) + " = ?" + std::to_string(++param);
    if (p.no_case) where += " COLLATE NOCASE";
    where += " AND ";
    s.widths_.push_back(f.kind == xbase::FieldKind::kChar ? f.width : 0);
  }
  s.sql_ = "SELECT " + select + " FROM " + xbase::QuoteName(def.name()) + " WHERE " + where +
           "\"_DELETED\" = 0 ORDER BY rowid LIMIT 1";
  auto compiled = db.Prepare(s.sql_);  // compiled once here; later seeks reuse it
  if (!compiled.ok()) return compiled.status();
  return s;
}

Result<bool> TagSeeker::Seek(std::span<const std::string_view> keys, QueryRow* row) const {
  if (keys.size() != widths_.size()) return Status::Invalid("seek: one text per key part");
  // Owns the cut texts while the query runs, as the values only refer to them.
  std::string cut[8];
  FlushValue values[8];
  if (keys.size() > 8) return Status::Invalid("seek: too many key parts");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    cut[i] = xbase::CutToWidth(keys[i], widths_[i] > 0 ? widths_[i] : -1);
    values[i] = FlushValue::Text(cut[i]);
  }
  return QueryFirstRow(*db_, sql_, std::span(values, keys.size()), row);
}

void NextIndex::Read(xbase::Database& db) {
  // A failed read is kept, so neither Read nor Take tries the table again until Reset.
  if (next_ > 0 || !read_status_.ok()) return;
  auto largest = LargestStoredIndex(db, table_, field_);
  if (largest.ok()) {
    next_ = *largest + 1;
  } else {
    read_status_ = largest.status();
  }
}

Result<std::int64_t> NextIndex::Take(xbase::Database& db) {
  ORV_RETURN_IF_ERROR(read_status_);
  // With 41 as the largest stored index, next_ becomes 42; the call returns 42 and leaves 43. A
  // failure here is not kept, so the next Take reads again.
  if (next_ <= 0) {
    auto largest = LargestStoredIndex(db, table_, field_);
    if (!largest.ok()) return largest.status();
    next_ = *largest + 1;
  }
  return next_++;
}

}  // namespace orv::agg
