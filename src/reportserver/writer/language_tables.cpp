/*
 * Fills two language tables from tab-separated files and answers text lookups by key. Load empties
 * and reopens both tables, then passes each data line through Fields and Unescape into a posted
 * row, Lang1 before Lang2. The getters read what Load posted and change nothing; a found row goes
 * through TextOf, an absent one through MissingKeyText, so callers get a string and not an error.
 */
#include "reportserver/writer/language_tables.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace orv::writer {

namespace {

// Reads an escape as a pair in one step, so two backslashes followed by t give a backslash and a
// t, not a tab. An unknown escape such as \q and a lone backslash at the end stay as written.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char n = text[i + 1];
      if (n == 't' || n == 'n' || n == '\\') {
        out.push_back(n == 't' ? '\t' : n == 'n' ? '\n' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Splits before it unescapes, so an escaped tab stays inside its text. Two tabs in a row give an
// empty field between them.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = line.find('\t', from);
    out.push_back(
        Unescape(line.substr(from, at == std::string_view::npos ? line.npos : at - from)));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

// Calls `row` with the fields of every data line of every .tsv file of `folder`, in name order.
template <typename RowFn>
Status ReadFolder(const std::filesystem::path& folder, RowFn row) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return Status::Ok();
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".tsv")
      files.push_back(entry.path());
  if (ec) return Status::Io("cannot list the language folder " + folder.string());
  // Directory order is unspecified; without the sort, the file whose row wins for a repeated key
  // could differ between machines.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::Io("cannot read the language file " + file.string());
    std::string line;
    while (std::getline(in, line)) {
      // Binary mode keeps the carriage return of a Windows line end, which would otherwise stick
      // to the last text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == '#') continue;
      std::vector<std::string> f = Fields(line);
      // Short lines are padded with empty texts and extra fields dropped, so the row callbacks can
      // index f[0] to f[3].
      f.resize(4);
      if (f[0].empty()) continue;
      ORV_RETURN_IF_ERROR(row(f));
    }
  }
  return Status::Ok();
}

}  // namespace

std::string MissingKeyText(std::string_view key) { return "(" + std::string(key) + ")"; }

Status LanguageTables::Load(const std::filesystem::path& language_folder) {
  // An error on the way returns at once and leaves the rows posted so far in place.
  Close();
  lang1_.Open();
  lang2_.Open();
  ORV_RETURN_IF_ERROR(ReadFolder(language_folder / "Lang1", [&](std::vector<std::string>& f) {
    return lang1_.Post(report::Lang1Row{.sub_link = f[0],
                                        .num = 0,
                                        .descript = f[1],
                                        .comment = f[2],
                                        .definition = {},
                                        .tips = f[3]});
  }));
  return ReadFolder(language_folder / "Lang2", [&](std::vector<std::string>& f) {
    return lang2_.Post(report::Lang2Row{
        .sub_link = f[0], .num = 0, .descript = f[1], .nw_descript = f[2], .glossary = f[3]});
  });
}

void LanguageTables::Close() {
  lang1_.Close();
  lang2_.Close();
}

namespace {

// The stored mark of an empty text reads as no text on a page.
std::string TextOf(const std::string& stored) {
  return stored == "(Empty)" ? std::string() : stored;
}

}  // namespace

std::string LanguageTables::GetLangDescript(std::string_view key) const {
  const auto* row = lang1_.Find(key);
  return row ? TextOf(row->descript) : MissingKeyText(key);
}
std::string LanguageTables::GetLangComment(std::string_view key) const {
  const auto* row = lang1_.Find(key);
  return row ? TextOf(row->comment) : MissingKeyText(key);
}
std::string LanguageTables::GetLangTips(std::string_view key) const {
  const auto* row = lang1_.Find(key);
  return row ? TextOf(row->tips) : MissingKeyText(key);
}
std::string LanguageTables::GetLangNwDescript(std::string_view key) const {
  const auto* row = lang2_.Find(key);
  return row ? TextOf(row->nw_descript) : MissingKeyText(key);
}
std::string LanguageTables::GetLangGlossary(std::string_view key) const {
  const auto* row = lang2_.Find(key);
  return row ? TextOf(row->glossary) : MissingKeyText(key);
}

}  // namespace orv::writer
