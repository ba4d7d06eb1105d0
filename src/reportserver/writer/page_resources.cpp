/*
 * Copies a report page's support files and logo from a base folder into the folder the page is
 * saved in. CopyPageResources walks three fixed name lists through CopyImageFile and adds the main
 * and theme style sheets, while CopySiteLogo picks one logo file and returns its bare name. Both
 * end in CopyInto, which resolves the target name and discards the copy's result, so a missing or
 * failing file doesn't stop the page.
 */
#include "reportserver/writer/page_resources.h"

#include <system_error>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "shared/file_helpers.h"

namespace orv::writer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFirstFiles[] = {
    "pright.gif",  "pbottom.gif",  "pbottomright.gif", "slogo.gif", "userinfo.gif", "eye.gif",
    "history.gif", "transact.gif", "orvhelp.gif",      "tips.gif",  "sortTable.js", "pix.htm",
};

constexpr std::string_view kFrameFiles[] = {
    "orvixlogo.gif",     "slogo.htm",         "dollar.gif",      "nodollar.gif",
    "empty.gif",         "line.gif",          "base.gif",        "folder.gif",
    "folderopen.gif",    "page.gif",          "joinbottom.gif",  "join.gif",
    "plusbottom.gif",    "plus.gif",          "minusbottom.gif", "minus.gif",
    "lefttop.gif",       "middletop.gif",     "righttop.gif",    "lefttopg.gif",
    "middletopg.gif",    "righttopg.gif",     "leftbottom.gif",  "middlebottom.gif",
    "rightbottom.gif",   "arrdown.gif",       "arrright.gif",    "graph1x1.gif",
    "graph1x1black.gif", "graph1x1green.gif", "graph1x1red.gif", "siteentered.gif",
    "siteexit.gif",      "user.gif",          "spider.gif",      "zoomin.gif",
};

constexpr std::string_view kEngineLogos[] = {
    "logo-google.gif",    "logo-overture.gif",      "logo-about.gif",     "logo-alltheweb.gif",
    "logo-altavista.gif", "logo-aol.gif",           "logo-netscape.gif",  "logo-askjeeves.gif",
    "logo-directhit.gif", "logo-excite.gif",        "logo-fastatw.gif",   "logo-gigaBlast.gif",
    "logo-hotBot.gif",    "logo-inktomi.gif",       "logo-looksmart.gif", "logo-lycos.gif",
    "logo-msn.gif",       "logo-openDirectory.gif", "logo-teoma.gif",     "logo-tiscali.gif",
    "logo-yahoo.gif",     "logo-blank.gif",         "logo-kanoodle.gif",  "logo-tucows.gif",
    "logo-mamma.gif",     "logo-eoroseek.gif",      "logo-dogpile.gif",
};

// The error_code overload makes a failing lookup read as false instead of throwing. A folder of
// that name doesn't count as a file either.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Copies `source` to target/name; an existing target is kept unless `overwrite`.
void CopyInto(const fs::path& source, const fs::path& target, std::string_view name,
              bool overwrite) {
  if (!Exists(source)) return;
  auto to = paths::Resolve(target, name);
  // The target name is resolved as well as the source, so a name that paths::Resolve refuses is
  // dropped without a copy.
  if (!to.ok()) return;
  shared::CopyOneFile(source, *to, !overwrite).IgnoreOnPurpose();  // the page goes without it
}

}  // namespace

void CopyImageFile(const fs::path& base, const fs::path& target, std::string_view file) {
  auto source = paths::Resolve(base, file);
  // The images folder is tried only when the name resolved in the base folder but no regular file
  // is there. A name refused at the first step stays refused, and a file directly in the base
  // folder wins over one in images.
  if (source.ok() && !Exists(*source)) source = paths::Resolve(base / "images", file);
  if (source.ok()) CopyInto(*source, target, file, false);
}

std::string ThemeStyleSheet(std::string_view theme) {
  std::string name(ascii::Trim(theme));
  // The search runs on a lower-case copy, whose positions match the original because ASCII
  // lowering keeps the length. For example "Dark.THM" is cut at 4 to "Dark" and becomes
  // "dark.css".
  if (const std::size_t at = ascii::Lower(name).find(".thm"); at != std::string::npos)
    name.resize(at);
  return ascii::Lower(name + ".css");
}

void CopyPageResources(const fs::path& base, const fs::path& target, std::string_view theme,
                       bool web_mode) {
  std::error_code ec;
  // A folder that is already there is no error, and a failure lands in ec instead of being thrown.
  fs::create_directories(target, ec);
  for (std::string_view f : kFirstFiles) CopyImageFile(base, target, f);
  // The one file copied with overwrite on: a changed main style sheet reaches the target on the
  // next call, while images, script and theme sheet keep the copy already there.
  if (auto main = paths::Resolve(base, "mainstyle.css"); main.ok())
    CopyInto(*main, target, "mainstyle.css", true);
  for (std::string_view f : kFrameFiles) CopyImageFile(base, target, f);
  if (!web_mode)
    for (std::string_view f : kEngineLogos) CopyImageFile(base, target, f);
  const std::string sheet = ThemeStyleSheet(theme);
  // A blank theme yields just ".css", which means there is no theme sheet to copy.
  if (sheet != ".css")
    if (auto source = paths::Resolve(base / "Themes", sheet); source.ok())
      CopyInto(*source, target, sheet, false);
}

std::string CopySiteLogo(const fs::path& base, const fs::path& target, std::string_view logo_name) {
  fs::path logo;
  const std::string_view name = ascii::Trim(logo_name);
  // logo stays empty when the name is blank, refused or not an existing file, and the default logo
  // below then takes over.
  if (!name.empty())
    if (auto p = paths::Resolve(base, paths::ToSlashes(name)); p.ok() && Exists(*p)) logo = *p;
  if (logo.empty()) logo = base / "slogo.gif";
  if (!Exists(logo)) return {};
  // Folders in the logo name are dropped, so "pics/a.gif" lands directly in target as "a.gif", and
  // that is the name returned.
  const std::string file = logo.filename().string();
  CopyInto(logo, target, file, false);
  return file;
}

}  // namespace orv::writer
