/*
 * Holds two fixed tables about the fields of a profile: a short meaning for each field listed, and
 * the permitted values of the fields that take only certain words. orvprofile prints the first
 * table row by row and takes nothing else from it. ChosenValue reads the second, and orvprofile
 * passes each FIELD=VALUE word through it before anything is stored. No code ties the two
 * together, so a change to the permitted values of PROFILTYPE or CREATEACT has to be made in the
 * choice list and again in the wording of the meaning.
 */
#include "tools/orvprofile/profile_fields.h"

#include <array>

#include "base/ascii.h"

namespace orv::tools {

// The vector is built on the first call and kept until the program ends, so the reference may be
// held. The views in it point at string literals, which live as long. Whether a field exists is
// not decided here: ParseAssignments asks the open table, so a column without a row can still be
// set but is absent from the printed list.
const std::vector<ProfileFieldMeaning>& ProfileFieldMeanings() {
  // Row order is print order. Defaults named in the texts are description only: changing "default
  // 20" at NUMTOSHOW changes what is printed, not what a new profile gets. Long meanings are split
  // into adjacent literals, which the language joins with nothing between them, so a part that
  // ends between two words must carry the space itself.
  static const std::vector<ProfileFieldMeaning> kMeanings = {
      {"PROFINDEX",
       "number of the profile; a new record gets a nine-digit number (see Algorithms)"},
      {"GROUPNAME", "profile group that the profile belongs to; default \"Group1\""},
      {"MYPASSWORD", "log-source password (stored scrambled)"},
      {"DESCRIPT", "profile name, the key by which every operation finds the profile"},
      {"CREATEACT",
       "what a merge does with the statistics: \"addto\" adds new log lines (the default of "
       "orvprofile add), \"overwrite\" rebuilds, \"useexisting\" keeps them"},
      {"FOLDER", "folder name; default \"Default\""},
      {"RECORDLOCK", "profile is being edited; default false"},
      {"SITEDESC", "site description, also the domain names of the site"},
      {"ADDRESS", "log source address (folder or FTP host)"},
      {"METHOD", "log method; default \"File\""},
      {"REPFORMAT", "report format; default \"HTML\""},
      {"LASTDOWNLD", "last FTP download; default empty (0)"},
      {"WEBSITEURL", "URL of the site"},
      {"LOGIN", "login for the log source"},
      {"LASTPINFIL", "resume position in the last log file; default 0"},
      {"LOGINDIR",
       "log sources: a folder (every file in it) or a folder and a file mask "
       "(/var/log/nginx/access.log*), several separated by \";\""},
      {"FIL1STLIN", "first line of the last log file read"},
      {"LLOGINDIR", "local log folder"},
      {"HLOGINDIR", "remote (FTP) log folder; default \"/\""},
      {"SERVERID", "server number"},
      {"SUBSID", "subscription identifier of a hosted profile"},
      {"BRNPASS", "password for the outside log-collection service Brindle"},
      {"DELETELOG", "delete log files after processing"},
      {"OVERWDATA", "overwrite data; default true"},
      {"REFAVAIL", "the log carries referrers"},
      {"RECCOUNT", "record count"},
      {"THEME",
       "report theme; default \"base\" (\"Tropics.thm\" for profiles made by the report server)"},
      {"LOGFILFORM", "log format name; default \"Auto-detect\""},
      {"LOGFILFLDS", "field order of the log format"},
      {"DATEFORMAT", "date format of the log; default \"Auto-detect\""},
      {"MULTILOGS",
       "several logs per day, and NCSA split logs: each access log is read with the agent and "
       "referer logs of its name (access_log, agent_log, referer_log); default false"},
      {"FLUSHDNS", "flush name look-ups; default false"},
      {"OUTPUTTO", "report destination; default \"Show Report on Screen\""},
      {"OUTFILE", "output file name of a delivered report"},
      {"RESULTSTO", "output folder"},
      {"OUTPUTSITE", "FTP host for report delivery"},
      {"OUTLOGIN", "FTP login for report delivery"},
      {"SHOWLOGO", "show a logo on reports"},
      {"LOGONAME", "logo image file"},
      {"LANGUAGE", "report language; default \"English\""},
      {"IMAGETYPE", "chart image type; default \"png\""},
      {"REPORTLINE", "maximum lines of a report; default 500"},
      {"AUTODNS", "resolve IP addresses; default false"},
      {"INCLFILE", "include filter on files"},
      {"INCLIP", "include filter on client IP addresses"},
      {"INCLSIP", "include filter on server IP addresses"},
      {"INCLSPORT", "include filter on server ports"},
      {"INCLREF", "include filter on referrers"},
      {"INCLBR", "include filter on browsers"},
      {"INCLAUTHUS", "include filter on authenticated users"},
      {"INCLKEYW", "include filter on keywords"},
      {"EXCLFILE", "exclude filter on files"},
      {"EXCLIP", "exclude filter on client IP addresses"},
      {"EXCLSIP", "exclude filter on server IP addresses"},
      {"EXCLSPORT", "exclude filter on server ports"},
      {"EXCLREF", "exclude filter on referrers"},
      {"EXCLBR", "exclude filter on browsers"},
      {"EXCLAUTHUS", "exclude filter on authenticated users"},
      {"EXCLKEYW", "exclude filter on keywords"},
      {"NUMTOSHOW", "rows shown per report table; default 20"},
      {"SHOWONREP", "default false"},
      {"TIMEZONE", "hours added to log times; default 0"},
      {"FTPPASSIVE", "passive FTP; default false"},
      {"FTPPORT", "FTP port; default 21"},
      {"SHOWHITS", "show the hits column; default true"},
      {"SHOWPAGEVW", "show the page views column; default true"},
      {"SHOWCLIENT", "show the clients column; default true"},
      {"SHOWBANDW", "show the bandwidth column; default true"},
      {"ASPSEPAR", "treat ASP pages with different query strings as separate pages; default false"},
      {"DEFPAGE", "default page name of the site; default \"default.htm\""},
      {"ASSUMECONN", "assume an internet connection; default false"},
      {"ODBCTABLE", "table name for the ODBC log method"},
      {"GRAPHPANEL", "chart frame style; default \"Plain No Border\""},
      {"IMAGENUM", "chart style number; default 19"},
      {"REPONGEN", "report shown first; default \"Detail Daily Activity\""},
      {"LIVEIMGURL", "URL of the live-capture image of the site"},
      {"SERVERGRP", "server group"},
      {"SUSPEND", "profile suspended (skipped by the merge run)"},
      {"INCLIMAGES", "count image requests"},
      {"LOOKUPPAGE", "look page titles up"},
      {"EMAILTEXT", "text of report e-mails"},
      {"SITETYPE",
       "site type; default \"Fast\"; with \"Interactive\" the reports read the complete log "
       "joined to its detail tables, and the profile's filters are not applied"},
      {"PROFILTYPE",
       "profile type: \"Traffic\", \"Traffic and eCommerce\", \"eCommerce Only\", \"Conversion "
       "Track\", \"Proxy\" or \"Media\"; default \"Traffic\" (\"Interactive\" is a SITETYPE)"},
      {"PROTECT", "default false"},
      {"OUTPASS", "FTP password for report delivery (stored scrambled)"},
      {"SIMPACKAGE", "copied from Global on creation"},
      {"XSCRIPTS", "leave script requests out; copied from Global on creation"},
      {"XJUNK", "leave junk requests out; copied from Global on creation"},
      {"XIMAGES", "leave image requests out; copied from Global on creation"},
      {"XUSECOOKIE", "tell visitors apart by their cookie; copied from Global on creation"},
      {"VISITLEN", "visit length in minutes; copied from Global on creation"},
      {"FIRSTDATE", "first date held in the statistics (day number); default 0"},
      {"LASTDATE", "last date held in the statistics (day number); default 0"},
      {"LASTUPDATE", "time of the last merge; default 0"},
      {"LASTSCAN", "time of the last scan"},
      {"CAMPIDENT", "query parameter that identifies a campaign; default \"source\""},
      {"LASTERROR", "error log of the profile"},
      {"INCLDOMAIN", "include filter on domains"},
      {"EXCLDOMAIN", "exclude filter on domains"},
      {"CNTVISIT", "visit counting rule; default \"Each file\""},
      {"WHENLOCKED", "time at which RECORDLOCK was set"},
      {"READONLY", "profile is read-only"},
  };
  return kMeanings;
}

namespace {

// One field with a closed set of values. The views point at literals in ChoiceFields, so nothing
// here owns text.
struct FieldChoices {
  // Upper case, because ChosenValue compares it exactly.
  std::string_view field;
  // Spelled as they are to be stored, and listed in a refusal in this order.
  std::vector<std::string_view> values;
};

// The count stands in the return type and again in the variable, and both must grow with a new
// field. A count larger than the list would still compile and leave an entry with an empty name
// and no values. The doubled braces are the std::array and the plain array inside it.
const std::array<FieldChoices, 2>& ChoiceFields() {
  static const std::array<FieldChoices, 2> kChoices = {{
      {"PROFILTYPE",
       {"Traffic", "Traffic and eCommerce", "eCommerce Only", "Conversion Track", "Proxy",
        "Media"}},
      {"CREATEACT", {"addto", "overwrite", "useexisting"}},
  }};
  return kChoices;
}

}  // namespace

// Finds the field's entry and then the value in it. CREATEACT with " ADDTO " gives "addto"; with
// "add" it gives the error: CREATEACT cannot be "add": it is one of "addto", "overwrite",
// "useexisting".
Result<std::string> ChosenValue(std::string_view field, const std::string& value) {
  for (const FieldChoices& c : ChoiceFields()) {
    // An exact comparison: a lower-case field name would match no entry and its value would pass
    // unchecked, so the caller upper-cases the name first.
    if (c.field != field) continue;
    // Trimmed for the comparison only; the error shows the value as it was typed. An empty value
    // equals none of the set, so "PROFILTYPE=" is refused and cannot blank the field.
    const std::string_view given = ascii::Trim(value);
    std::string named;
    for (const std::string_view v : c.values) {
      if (ascii::EqualsIgnoreCase(given, v)) return std::string(v);
      // Collects the list for the error while searching, and it is thrown away when a later value
      // matches. The first value adds "addto" in quotes, the next a comma, a space and "overwrite"
      // in quotes. The std::string in the middle is needed, since two plain literals cannot be
      // added.
      named += (named.empty() ? "\"" : ", \"") + std::string(v) + "\"";
    }
    // Returns from inside the outer loop, as a field has one entry and the rest need no look.
    return Status::Invalid(std::string(field) + " cannot be \"" + value + "\": it is one of " +
                           named);
  }
  // Free fields come back untouched, outer spaces included.
  return value;
}

}  // namespace orv::tools
