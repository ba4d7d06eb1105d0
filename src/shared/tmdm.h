#pragma once
// TMDM: the lookup lists of an installation in memory (countries, search engines, file-type
// extensions, URL categories, server-attack footprints, advertisement files, browser types), their
// look-ups, and the xBase condition texts that report queries build from them.
//
// Each list is a tab-separated file in <base>/DataMDM (first line: column names; see memtable.h).
// A missing or unreadable list file is reported as the loader's Status (NotFound / Io naming the
// file); an empty file gives an empty list, whose look-ups give their empty results.
//
// Threads: one TMDM belongs to one caller; the const look-ups may be shared between threads once
// the lists are loaded.
//
// Per-line look-ups (log parser, aggregators) are the const noexcept members under "Look-ups by
// key": a folded-hash or short linear search on the loaded lists, no allocation, no loading.
//
// Condition texts: values taken from the lists never change what a condition does: LIKE tests of
// values holding % or _ escape them (ESCAPE "\"), a value is quoted with a delimiter it does not
// hold (see condition_text.h), and values that cannot stand in a "..." list are left out of it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"
#include "shared/folded_index.h"
#include "shared/memtable.h"

namespace orv::shared {

// The list files, relative to the base folder.
inline constexpr std::string_view kCountryList = "DataMDM\\Councode.txt";
inline constexpr std::string_view kSearchEngineList = "DataMDM\\SearchEng.txt";
inline constexpr std::string_view kExtTypesList = "DataMDM\\Exttypes.txt";
inline constexpr std::string_view kCategoryList = "DataMDM\\Category.txt";
inline constexpr std::string_view kServerAttacksList = "DataMDM\\ServerAttacks.txt";
inline constexpr std::string_view kAdViewList = "DataMDM\\Adview.txt";
inline constexpr std::string_view kBrTypesList = "DataMDM\\BrTypes.txt";

struct CategoryInfo {
  std::string name;        // empty when the index is not in the list
  bool acceptable = true;  // true when the index is not in the list
};

class TMDM {
 public:
  TMDM();
  explicit TMDM(std::filesystem::path base_folder);

  // The base folder the list paths are relative to.
  void SetBaseFolder(std::filesystem::path base_folder) { base_ = std::move(base_folder); }
  const std::filesystem::path& base_folder() const { return base_; }

  // ---- loading ----
  // Clears the list-form flag and loads the country, search-engine, category, server-attack,
  // advertisement and browser-type lists, in that order, stopping at the first failure. The
  // extension list is loaded on first use by the operations that need it.
  Status LoadLookupTables();
  Status LoadCountryTable();
  Status LoadSearchEngineTable();
  Status LoadExtTypesTable();  // sorted on TypePlusExt
  Status LoadCategoryTable();  // Acceptable rows first, file order kept within each
  Status LoadServerAttacksTable();
  Status LoadAdViewTable();
  Status LoadBrowserTypesTable();
  // Empties and deactivates every table (also done on destruction).
  void CloseTables();
  // Marks all tables read-only (the merge run does this before a profile); loads still work.
  void ReadOnlyLists() { read_only_ = true; }
  bool read_only() const { return read_only_; }
  // Set by the list form of the file-type builder, cleared by LoadLookupTables and after
  // FileFilterNotDocument.
  bool list_form() const { return list_form_; }

  // ---- the tables ----
  const MemTable& TableCountry() const { return country_; }
  const MemTable& TableSearch() const { return search_; }
  const MemTable& TableExttypes() const { return exttypes_; }
  const MemTable& TableCategory() const { return category_; }
  const MemTable& TableServerAttacks() const { return attacks_; }
  const MemTable& TableAdView() const { return adview_; }
  const MemTable& TableBrTypes() const { return brtypes_; }
  const MemTable& TableFormat() const { return format_; }  // filled by its owner, not from a file

  // ---- look-ups that load their list when it is not open ----
  // CategoryName and Acceptable of the category; an empty name and true when it is not listed.
  Result<CategoryInfo> GetCategory(std::int64_t index);
  // Description of the first advertisement row whose Filename or ClickString occurs in text
  // (without case); empty when none does.
  Result<std::string> FindAdDescription(std::string_view text);
  // The trimmed extensions of the type ("unknown": all rows), each followed by CR LF, the whole
  // trimmed.
  Result<std::string> GetExtensionList(std::string_view type);

  // ---- look-ups by key on the loaded lists (per line; never load, never allocate) ----
  // Record number in TableCountry of the code (trimmed, without case), or -1.
  std::int64_t FindCountry(std::string_view code) const noexcept;
  // Region of the country, "Unknown" when the code is not listed.
  std::string_view RegionOf(std::string_view code) const noexcept;
  // Record number in TableBrTypes of the browser short name (trimmed, without case), or -1.
  std::int64_t FindBrowserType(std::string_view browser_short) const noexcept;
  // True when text holds (without case) the Filename or ClickString of an advertisement row.
  bool IsAdFile(std::string_view text) const noexcept;
  // Description of the first server-attack row whose Footprint occurs in the file name (without
  // case); empty when none does.
  std::string_view FindAttackDescription(std::string_view file_name) const noexcept;

  // ---- condition texts (xBase expressions for report queries) ----
  // "((trim(BrowShort) $ "a.b.") or (trim(BrowShort) $ "c.") )": the browser short names of the
  // type, in chunks of about 220 characters. Reloads the browser-type list.
  Result<std::string> BuildBrowserFilter(std::string_view browser_type);
  // " ((filename like "%fp1") or (filename like "%fp2")) ", or " " when there are no footprints.
  Result<std::string> AttackFilterInclude();
  Result<std::string> AttackFilterExclude();
  // " <prefix> ((filename like '%v1%') or (filename like '%v2%')) " over Filename, or ClickString
  // for the report "Ad Clicks"; " " when the list is empty. Reloads the advertisement list.
  Result<std::string> BuildAdFilter(std::string_view prefix, std::string_view report_name);
  // The file-type builder: include gives the condition form (" filetype $ ".htm          ..."",
  // for "unknown" " .not. (filetype $ "...") "); otherwise the list form ".htm.asp.", quoted when
  // quote is set.
  Result<std::string> FileTypeFilter(std::string_view type, bool include, bool quote);
  Result<std::string> FileFilterFile() { return FileTypeFilter("file", true, true); }
  Result<std::string> FileFilterNotFile() { return FileTypeFilter("file", false, true); }
  Result<std::string> FileFilterDocument() { return FileTypeFilter("document", true, true); }
  Result<std::string> FileFilterNotDocument();
  Result<std::string> FileFilterAudio() { return FileTypeFilter("audio", true, true); }
  Result<std::string> FileFilterNotAudio() { return FileTypeFilter("audio", false, true); }
  Result<std::string> FileFilterVideo() { return FileTypeFilter("video", true, true); }
  Result<std::string> FileFilterNotVideo() { return FileTypeFilter("video", false, true); }
  Result<std::string> FileFilterImage() { return FileTypeFilter("image", true, true); }
  Result<std::string> FileFilterNotImage() { return FileTypeFilter("image", false, true); }
  Result<std::string> FileFilterUnknown() { return FileTypeFilter("unknown", true, true); }
  // " ((trim(filestat.filetype) $ "<chunk>" ) or ...)" over all extensions, chunks of about 200.
  Result<std::string> FileFilterKnownStat() { return KnownFilter("filestat"); }
  Result<std::string> FileFilterKnownComplete() { return KnownFilter("Complete"); }

  // ---- merge monitor ----
  // "[name1][name2]...": the browser short names of the type "Spider". Reloads the list.
  Result<std::string> GetSpiderNames();
  // ".ext1.ext2.": the trimmed extensions of the type ("document", "file", "image", "audio",
  // "video").
  Result<std::string> GetExtensionDots(std::string_view type);
  // The image, document and file lists of GetExtensionDots, joined.
  Result<std::string> GetPageTypeList();

 private:
  Status Load(MemTable& table, std::string_view list_path);
  Status EnsureLoaded(MemTable& table, std::string_view list_path);
  Status EnsureExtTypes() { return EnsureLoaded(exttypes_, kExtTypesList); }
  void IndexCountries();
  void IndexBrowserTypes();
  void FoldNeedles();
  bool ExtRowMatches(std::size_t row, std::string_view type) const;
  std::string ListForm(std::string_view type) const;
  Result<std::string> KnownFilter(std::string_view table);

  std::filesystem::path base_;
  MemTable country_, search_, exttypes_, category_, attacks_, adview_, brtypes_, format_;
  FoldedIndex country_index_;
  FoldedIndex brtypes_index_;
  // Lower-cased non-empty Filename / ClickString of the advertisement rows, and Footprint of the
  // attack rows (with their record numbers), for the containment look-ups.
  struct Needle {
    std::string folded;
    std::vector<std::uint16_t> pairs;  // hashed byte pairs, for the quick rejection test
    std::size_t row = 0;
  };
  std::vector<Needle> ad_needles_;
  std::vector<Needle> attack_needles_;
  static Needle MakeNeedle(std::string_view text, std::size_t row);
  static const Needle* FindNeedle(const std::vector<Needle>& needles,
                                  std::string_view text) noexcept;
  bool list_form_ = false;
  bool read_only_ = false;
};

}  // namespace orv::shared
