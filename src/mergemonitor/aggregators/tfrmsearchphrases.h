#pragma once
// TfrmSearchPhrases: the catalogue of search phrases (table srcphrases). Every phrase gets an
// index (keysindex), written into the line's KeysIndex; a phrase is written to the table when it
// is first seen (inside the run's transaction), so the flush writes nothing.
//
// The record with an empty keyword and keysindex "1" stands for the absence of a phrase; it is
// appended when the table is empty at the first line after the set is made or saved.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/tag_seek.h"

namespace orv::agg {

class TfrmSearchPhrases final : public Aggregator {
 public:
  static constexpr std::size_t kPhraseWidth = 80;

  TfrmSearchPhrases(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // kAddLine: AddLine. kAddConversion: the phrase of the converting visit (the line's KeysIndex,
  // from the client tracker) is kept; a phrase of the line itself is catalogued as by AddLine.
  Status Take(Call call, TMyInfo& line) override;
  // Nothing when the breakdown has no current search phrase; otherwise the phrase is normalised
  // in place and the line's KeysIndex becomes its index.
  Status AddLine(TMyInfo& line) override;
  // Appends the record that stands for the absence of a phrase.
  Status AddEmptyPhrase();
  // The index of the phrase's node (the phrase trimmed, 80), or `fallback` when it has none.
  std::string_view LookupPhraseIndex(std::string_view fallback, std::string_view phrase) const;

  Status FlushToTable() override;
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size(); }

  // The phrase as it is catalogued: trimmed, every pair of blanks made one (one pass from the
  // left), double quotes removed, trimmed again.
  static void Normalise(std::string_view phrase, std::string* out);

 private:
  struct Node {
    FixedText<10> index;
  };
  Status Prepare();

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  NextIndex next_;
  std::optional<TagSeeker> seeker_;
  std::optional<FlushWriter> append_;
  bool checked_empty_ = false;
  std::string scratch_;
};

}  // namespace orv::agg
