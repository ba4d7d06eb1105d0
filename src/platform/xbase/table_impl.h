#pragma once
// Private to the table layer: the record buffer and SQL texts of one open Table.

#include <string>
#include <vector>

#include "platform/xbase/lock_file.h"
#include "platform/xbase/sqlite_util.h"
#include "platform/xbase/table.h"

namespace orv::xbase {

struct Table::Impl {
  std::vector<detail::Value> values;  // current record, one per field
  std::vector<bool> dirty;            // fields changed since Edit/Append
  bool deleted = false;               // deleted mark of the current record
  std::vector<detail::Value> stored;  // values as last read from the file (key of the position)
  detail::LockFile lock;
  std::int64_t locked_record = 0;    // record whose lock we hold, 0 = none
  std::string columns;               // rowid, "F1", ..., "_DELETED"
  std::string from;                  // quoted table name
  std::vector<detail::Value> binds;  // values for the next FetchOne
};

namespace detail {
// The value a field holds in a new record (its catalogue default).
Value DefaultValue(const FieldDef& f);
// The blank value of a field's kind.
Value BlankValue(const FieldDef& f);
}  // namespace detail

}  // namespace orv::xbase
