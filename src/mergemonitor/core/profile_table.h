#pragma once
// The profile table (sSite of Datamain) as the merge run, the driver and the engine walk and
// edit it: one cursor, in the order of its Descript tag, shared by all three, positioned on the
// profile being merged.

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::merge {

class ProfileTable {
 public:
  virtual ~ProfileTable() = default;

  virtual bool IsOpen() const = 0;
  // The folder the table was opened in ("" when closed).
  virtual std::string Folder() const = 0;
  // Opens sSite in `datamain_folder` (shared, deleted rows hidden, Descript order) and goes to
  // the first row. NotFound / Io when the folder or its database cannot be opened; the table is
  // then closed.
  virtual Status Open(const std::string& datamain_folder) = 0;
  virtual void Close() = 0;

  // Cursor moves. After the last row the cursor is past the end (Eof() true).
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  virtual void GoPastEnd() = 0;
  // Exact search of a Descript value (blank-padded and case-blind, as the tag compares). Found:
  // on that row, true. Not found: past the end, false.
  virtual bool Seek(std::string_view descript) = 0;
  // The first row whose trimmed Descript equals `descript` without regard to case. Not found:
  // past the end, false.
  virtual bool LocateNoCase(std::string_view descript) = 0;
  // Number of rows (for the profile count).
  virtual int RowCount() const = 0;

  // Field reads of the current row by field name (any case). Text comes back without trailing
  // blanks; a missing field or a past-the-end cursor gives "" / 0 / false.
  virtual std::string GetString(std::string_view field) const = 0;
  virtual double GetNumber(std::string_view field) const = 0;
  virtual bool GetLogical(std::string_view field) const = 0;

  // Editing the current row: Edit locks it (Busy when another holder has it), the setters change
  // the pending row, Post writes it and releases the lock. A failed Post leaves the stored row as
  // it was.
  virtual Status Edit() = 0;
  virtual Status SetString(std::string_view field, std::string_view value) = 0;
  virtual Status SetNumber(std::string_view field, double value) = 0;
  virtual Status Post() = 0;
  virtual bool Editing() const = 0;
};

}  // namespace orv::merge
