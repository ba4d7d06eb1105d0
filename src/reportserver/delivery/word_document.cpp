/*
 * Turns the report pages a run has written into one Word document. btnOpenWordClick drives the
 * work: CombinedPage merges the pages into a single HTML file beside the originals, a child
 * process converts that file in a scratch folder, and the result is renamed to its final name. The
 * scratch files are then removed whether or not the conversion worked, while the report pages go
 * only after success. FindOfficeProgram and IsWordAvailable let a caller learn beforehand whether
 * a converter can be run.
 */
#include "reportserver/delivery/word_document.h"

#include <system_error>

#include "base/ascii.h"
#include "platform/process/child_process.h"
#include "shared/file_helpers.h"
#include "shared/html/html_out.h"

namespace orv::delivery {

namespace {

// A file that cannot be opened gives the same empty string as an empty file, so CombinedPage then
// writes the page's heading with nothing under it.
std::string ReadWhole(const fs::path& file) {
  std::string text;
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// What lies between a page's <body ...> and </body> (the whole text when it has none).
std::string BodyOf(const std::string& page) {
  // Tags are searched in the lowered copy but the text is cut from the original, so both must have
  // the same length for the offsets to agree.
  const std::string lower = ascii::Lower(page);
  std::size_t start = lower.find("<body");
  // The tag may carry attributes, so the body starts after the next ">". For "<html><body
  // class=x>Hi</body></html>" the tag is at 6, start becomes 20, end is 22 and "Hi" is returned.
  start = start == std::string::npos ? 0 : lower.find('>', start);
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t end = lower.rfind("</body");
  // A missing closing tag, or one before the start, takes the rest of the text; otherwise end -
  // start would wrap round.
  if (end == std::string::npos || end < start) end = page.size();
  return page.substr(start, end - start);
}

bool WriteWhole(const fs::path& file, const std::string& text) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that the file is closed even after a short write, and its result counts
  // because buffered data may fail only when flushed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

std::string FindOfficeProgram() {
  for (const char* name : {"soffice", "libreoffice"}) {
    std::string found = process::FindOnPath(name);
    if (!found.empty()) return found;
  }
  return {};
}

bool IsWordAvailable(const std::string& office_program) {
  return !office_program.empty() && !process::FindOnPath(office_program).empty();
}

std::string TfrmMyWord::RemoveBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

void TfrmMyWord::Progress(std::string_view text) {
  if (channel_ != nullptr) channel_->SendProgress(text);
}

std::string TfrmMyWord::CombinedPage(const WordJob& job, int* pages_inserted) {
  std::string out =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>" +
      html::EscapeText(job.site_name) + "</title></head><body>\n";
  // The address line and the table of contents over the headings.
  out += "<p>Web stats by Orvix</p>\n<h1>Contents</h1>\n<ul>\n";
  std::string body;
  std::string current_heading;
  int inserted = 0;
  bool first = true;
  for (const MenuEntry& entry : job.catalogue) {
    const fs::path page = job.html_folder / PageNameOf(entry.descript);
    std::error_code ec;
    if (!fs::is_regular_file(page, ec)) continue;
    // `first` is needed because an entry with an empty heading would equal the initial
    // current_heading and start at the second level. Skipped pages change neither variable, so the
    // first existing page of a heading gets the h1.
    const bool new_heading = first || entry.heading != current_heading;
    first = false;
    current_heading = entry.heading;
    const std::string title =
        job.texts != nullptr ? job.texts->LangDescript(entry.descript) : entry.descript;
    // The number counts inserted pages, not catalogue entries: with the second of three pages
    // missing, the anchors are r1 and r2. The contents link and the heading use the same anchor.
    std::string anchor = "r";
    anchor += std::to_string(++inserted);
    const char* level = new_heading ? "h1" : "h2";
    out += std::string(new_heading ? "<li>" : "<li style=\"margin-left:2em\">") + "<a href=\"#" +
           anchor + "\">" + html::EscapeText(title) + "</a></li>\n";
    body += std::string("<") + level + " id=\"" + anchor + "\">" + html::EscapeText(title) + "</" +
            level + ">\n" + BodyOf(ReadWhole(page)) + "\n";
  }
  out += "</ul>\n" + body + "</body></html>\n";
  if (pages_inserted != nullptr) *pages_inserted = inserted;
  return out;
}

Status TfrmMyWord::btnOpenWordClick(const WordJob& job) {
  // The name becomes part of two file names in the HTML folder, so a path separator or control
  // character is refused before anything is written.
  for (char c : job.site_name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
      return Status::Refused("the site name " + job.site_name + " cannot name a document");
  Progress("Converting to MS Word");
  // The pages go under their headings into one page beside the originals, so that their image
  // links still find the charts.
  const fs::path combined = job.html_folder / (".word-" + RemoveBlanks(job.site_name) + ".html");
  // Uses the same file test as CombinedPage, so a page left out of the document is not announced.
  for (const MenuEntry& entry : job.catalogue) {
    std::error_code ec;
    if (fs::is_regular_file(job.html_folder / PageNameOf(entry.descript), ec))
      Progress("Saving to MS Word:" + entry.descript);
  }
  if (!WriteWhole(combined, CombinedPage(job)))
    return Status::Io("cannot write " + combined.string());
  Progress("Creating table of contents");
  Progress("Saving...");

  // LibreOffice writes <name>.doc beside its input into the out folder; its profile lives in a
  // folder of its own, so that a desktop user's running office is never touched.
  const fs::path out_folder = job.html_folder / ".word-out";
  const fs::path profile = job.html_folder / ".word-profile";
  std::error_code ec;
  fs::create_directories(out_folder, ec);
  process::ChildRequest convert;
  convert.argv = {job.office_program, "-env:UserInstallation=file://" + profile.string(),
                  "--headless",       "--norestore",
                  "--convert-to",     "doc:MS Word 97",
                  "--outdir",         out_folder.string(),
                  combined.string()};
  convert.environment = {"HOME=" + profile.string()};
  convert.output_file = (job.html_folder / ".word-convert.log").string();
  convert.time_limit = job.time_limit;
  Result<int> ran = process::RunChild(convert);
  // The converter keeps the input's stem: for the site "My Site" it is given ".word-MySite.html"
  // and leaves ".word-MySite.doc", which the rename below turns into "My Site.doc".
  const fs::path produced = out_folder / (combined.stem().string() + ".doc");
  const fs::path document = job.html_folder / (job.site_name + ".doc");
  Status result = Status::Ok();
  // This test comes first because *ran holds an exit status only when the child could be run. A
  // zero status alone is not enough either: the produced file must exist.
  if (!ran.ok()) {
    result = ran.status();
  } else if (*ran != 0 || !fs::is_regular_file(produced, ec)) {
    result = Status::Io("the conversion to a Word document failed (status " + std::to_string(*ran) +
                        ")");
  } else {
    fs::rename(produced, document, ec);
    if (ec) result = Status::Io("cannot move the Word document into place: " + ec.message());
  }
  Progress("Closing...");
  // `ec` is reused and not read from here on, so a failed clean-up does not change the result.
  fs::remove(combined, ec);
  fs::remove_all(out_folder, ec);
  fs::remove_all(profile, ec);
  fs::remove(job.html_folder / ".word-convert.log", ec);
  // Deleting the pages has to wait for the rename, since they are the only source for another
  // attempt.
  if (result.ok()) shared::DeleteHtmFiles(job.html_folder);
  return result;
}

}  // namespace orv::delivery
