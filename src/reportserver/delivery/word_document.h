#pragma once
// TfrmMyWord: the Word document of a report run. The written report pages of the HTML folder are
// put one after the other under their headings (the first report of a catalogue heading as a
// first-level heading, the others as second-level ones) after a table of contents, and the whole
// is converted into <html folder>/<site name>.doc by LibreOffice run headless (no shell, its own
// profile folder, a time limit). The pages are removed afterwards; the support files stay.
//
// Progress goes to the bound status channel with the texts of the Word export.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/delivery/site_catalogue.h"
#include "reportserver/delivery/status_channel.h"

namespace orv::delivery {

namespace fs = std::filesystem;

// The LibreOffice program: `soffice` (or `libreoffice`) found on PATH; "" when there is none.
std::string FindOfficeProgram();
// True when a converter is there (the test of "Word" before a conversion).
bool IsWordAvailable(const std::string& office_program);

struct WordJob {
  std::string site_name;  // the document's name
  fs::path html_folder;   // <site folder>/HTML
  std::vector<MenuEntry> catalogue;
  const SiteTexts* texts = nullptr;
  std::string office_program;  // from FindOfficeProgram
  std::chrono::seconds time_limit{300};
};

class TfrmMyWord {
 public:
  void SetReporter(StatusChannel* channel) { channel_ = channel; }
  // The whole conversion. Ok with the document written; the converter's failure otherwise (the
  // pages are then kept).
  Status btnOpenWordClick(const WordJob& job);
  // The text with every blank removed.
  static std::string RemoveBlanks(std::string_view text);
  // The combined page (headings, table of contents, the pages' bodies), as it is converted.
  static std::string CombinedPage(const WordJob& job, int* pages_inserted = nullptr);

 private:
  void Progress(std::string_view text);
  StatusChannel* channel_ = nullptr;
};

}  // namespace orv::delivery
