#pragma once
// TableHost: what the table writers ask of the report page writer. The page writer owns the page
// text, the framed table, the page colours and the report texts; the table writers only call
// these operations.
//
// Texts returned by the text operations are plain text (the table writers escape them where they
// are written); WritePageLine takes markup that the table writers built.

#include <string>
#include <string_view>

namespace orv::report::tables {

class TableHost {
 public:
  virtual ~TableHost() = default;

  // Appends one line of markup to the page.
  virtual void WritePageLine(std::string_view markup) = 0;
  // Opens the framed data table with the given table attributes and the (plain-text) title.
  virtual void WritePreShadow(std::string_view attributes, std::string_view title) = 0;
  // Closes the framed data table.
  virtual void WritePostShadow() = 0;
  // True when the page is written for a word-processor document.
  virtual bool IsWordFormat() const = 0;

  // The language text of a key ("(" + key + ")" when the key is missing).
  virtual std::string LangText(std::string_view key) = 0;
  // The heading text of a field name (its language text under "Fin" + the name without blanks,
  // with the streaming-media words when the profile is a media site).
  virtual std::string HeadingText(std::string_view name) = 0;
  // The glossary text of a field name; empty when there is none.
  virtual std::string GlossaryText(std::string_view name) = 0;
  // The bandwidth text of a number of kilobytes.
  virtual std::string BandwidthText(double kb) = 0;
  // The phrase of a key of the profile's search-phrase table; empty when there is none.
  virtual std::string SearchPhrase(std::string_view keys_index) = 0;

  // " bgColor=\"#rrggbb\" " for page colour n (0..15), empty when that colour is empty.
  virtual std::string RowColorAttr(int n) = 0;
  // The colour text of page colour n ("#rrggbb").
  virtual std::string RowColor(int n) = 0;
};

}  // namespace orv::report::tables
