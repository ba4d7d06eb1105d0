#pragma once
// TfrmSearchPhrases: the catalogue of search phrases (table srcphrases). Every phrase gets an
// index (keysindex), written into the line's KeysIndex; the flush appends the new phrases in the
// order they were first seen (the record numbers of appends made at first sight). The stored
// phrases and the largest index are read before the lines, so the lines run no statement.
//
// The record with an empty keyword and keysindex "1" stands for the absence of a phrase; it comes
// first when the table is empty at the first line after the set is made or saved.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/stored_keys.h"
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
  // A line the file catalogue catalogued before it was counted (TfrmFiles::Catalogue) brings
  // this step's work with it.
  Status AddLine(TMyInfo& line) override;
  // The work of AddLine on the breakdown's phrase `phrase`: normalised in place (two blanks
  // after it) and catalogued, *index its index and *found true; *found false when it is empty.
  // `db` null: nothing is read (the stored phrases and the largest index were read before).
  Status CataloguePhrase(xbase::Database* db, std::string& phrase, FixedText<10>* index,
                         bool* found);
  // Whether the stored phrases are answered from memory (`from_memory` of their stored keys),
  // and whether the table holds any is known: CataloguePhrase then needs no statement.
  template <typename FromMemory>
  bool AnsweredFromMemory(const FromMemory& from_memory) const {
    return any_stored_known_ && from_memory(stored_);
  }
  // The stored phrases, whether the table holds any, and the largest index.
  void BeforeLines() override;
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
  struct NewRecord {
    FixedText<kPhraseWidth> phrase;
    FixedText<10> index;
  };
  Status Prepare(xbase::Database* db);

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  NextIndex next_;
  StoredKeys stored_;
  bool any_stored_known_ = false;  // BeforeLines read whether the table holds a record
  bool any_stored_ = false;
  Status any_status_ = Status::Ok();
  bool checked_empty_ = false;
  std::vector<NewRecord> new_records_;  // in order of first sight
  std::string scratch_;
};

}  // namespace orv::agg
