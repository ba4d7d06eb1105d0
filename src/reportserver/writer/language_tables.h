#pragma once
// The language tables of the report pages: table 1 (Descript, Comment, Tips of a report or page
// key) and table 2 (Descript, NwDescript, Glossary of a word key), loaded from the language
// folder DataLang/<language>/ of the base folder. Each table is a folder of its own, Lang1/ and
// Lang2/, and every *.tsv file in it is read, in name order (a later file's row replaces an
// earlier row of the same key), so each part of the system keeps its keys in a file of its own.
//
// A .tsv line is SubLink, then the texts, separated by tabs; empty lines and lines beginning with
// "#" are skipped; "\t", "\n" and "\\" inside a text stand for a tab, a line break and a
// backslash. A key that is missing reads as "(" + key + ")"; a text stored as "(Empty)" (the
// mark of a blank text) reads as no text.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "reportserver/data/tdm2.h"

namespace orv::writer {

class LanguageTables {
 public:
  // Loads Lang1/*.tsv and Lang2/*.tsv of `language_folder`. A missing folder leaves the tables
  // empty (every key reads as "(key)"); a file that cannot be read is an error.
  Status Load(const std::filesystem::path& language_folder);
  void Close();
  bool active() const { return lang1_.active(); }

  std::string GetLangDescript(std::string_view key) const;
  std::string GetLangComment(std::string_view key) const;
  std::string GetLangTips(std::string_view key) const;
  std::string GetLangNwDescript(std::string_view key) const;
  std::string GetLangGlossary(std::string_view key) const;

  report::LanguageTable<report::Lang1Row>& lang1() { return lang1_; }
  report::LanguageTable<report::Lang2Row>& lang2() { return lang2_; }

 private:
  report::LanguageTable<report::Lang1Row> lang1_;
  report::LanguageTable<report::Lang2Row> lang2_;
};

// "(" + key + ")": the text of a missing key.
std::string MissingKeyText(std::string_view key);

}  // namespace orv::writer
