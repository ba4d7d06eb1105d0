#include "shared/datamain_catalogue.h"

#include <cstdlib>
#include <vector>

namespace orv::shared {
namespace {

using xbase::BytesField;
using xbase::CharField;
using xbase::DateField;
using xbase::IntegerField;
using xbase::LogicalField;
using xbase::MemoField;
using xbase::NumericField;
using xbase::TableDef;
using xbase::Tag;

// Numeric shapes used below: counts and positions are whole numbers; date-times are day numbers
// with the time of day as the fraction.
xbase::FieldDef Count(std::string name, double default_value = 0) {
  return NumericField(std::move(name), 20, 0, default_value);
}
xbase::FieldDef DateTimeNumber(std::string name) { return NumericField(std::move(name), 18, 8, 0); }

TableDef SiteTable() {
  return TableDef(
      std::string(kSiteTable),
      {
          IntegerField("PROFINDEX"),
          CharField("GROUPNAME", 30, "Group1"),
          BytesField("MYPASSWORD", 50),
          CharField("DESCRIPT", 40),
          CharField("CREATEACT", 12, "overwrite"),
          CharField("FOLDER", 30, "Default"),
          LogicalField("RECORDLOCK", false),
          MemoField("SITEDESC"),
          CharField("ADDRESS", 100),
          CharField("METHOD", 20, "File"),
          CharField("REPFORMAT", 10, "HTML"),
          DateField("LASTDOWNLD"),
          CharField("WEBSITEURL", 70),
          CharField("LOGIN", 50),
          Count("LASTPINFIL"),
          MemoField("LOGINDIR"),
          CharField("FIL1STLIN", 250),
          CharField("LLOGINDIR", 254),
          CharField("HLOGINDIR", 254, "/"),
          CharField("SERVERID", 3),
          CharField("SUBSID", 20),
          CharField("BRNPASS",
                    kStoredSecretWidth),  // stored encoded; 16 characters in clear at most
          LogicalField("DELETELOG"),
          LogicalField("OVERWDATA", true),
          LogicalField("REFAVAIL"),
          Count("RECCOUNT"),
          CharField("THEME", 40, "base"),
          CharField("LOGFILFORM", 50, "Auto-detect"),
          CharField("LOGFILFLDS", 36),
          CharField("DATEFORMAT", 11, "Auto-detect"),
          LogicalField("MULTILOGS", false),
          LogicalField("FLUSHDNS", false),
          CharField("OUTPUTTO", 50, "Show Report on Screen"),
          CharField("OUTFILE", 30),
          CharField("RESULTSTO", 80),
          CharField("OUTPUTSITE", 50),
          CharField("OUTLOGIN", 50),
          CharField("SHOWLOGO", 20),
          CharField("LOGONAME", 80),
          CharField("LANGUAGE", 30, "English"),
          CharField("IMAGETYPE", 3, "png"),
          Count("REPORTLINE", 500),
          LogicalField("AUTODNS", false),
          MemoField("INCLFILE"),
          MemoField("INCLIP"),
          MemoField("INCLSIP"),
          MemoField("INCLSPORT"),
          MemoField("INCLREF"),
          MemoField("INCLBR"),
          MemoField("INCLAUTHUS"),
          MemoField("INCLKEYW"),
          MemoField("EXCLFILE"),
          MemoField("EXCLIP"),
          MemoField("EXCLSIP"),
          MemoField("EXCLSPORT"),
          MemoField("EXCLREF"),
          MemoField("EXCLBR"),
          MemoField("EXCLAUTHUS"),
          MemoField("EXCLKEYW"),
          Count("NUMTOSHOW", 20),
          LogicalField("SHOWONREP", false),
          NumericField("TIMEZONE", 8, 2, 0),
          LogicalField("FTPPASSIVE", false),
          Count("FTPPORT", 21),
          LogicalField("SHOWHITS", true),
          LogicalField("SHOWPAGEVW", true),
          LogicalField("SHOWCLIENT", true),
          LogicalField("SHOWBANDW", true),
          LogicalField("ASPSEPAR", false),
          CharField("DEFPAGE", 30, "default.htm"),
          LogicalField("ASSUMECONN", false),
          CharField("ODBCTABLE", 50),
          CharField("GRAPHPANEL", 20, "Plain No Border"),
          Count("IMAGENUM", 19),
          CharField("REPONGEN", 30, "Detail Daily Activity"),
          CharField("LIVEIMGURL", 80),
          CharField("SERVERGRP", 30),
          LogicalField("SUSPEND"),
          LogicalField("INCLIMAGES"),
          LogicalField("LOOKUPPAGE"),
          MemoField("EMAILTEXT"),
          CharField("SITETYPE", 12, "Fast"),
          CharField("PROFILTYPE", 21, "Traffic"),
          LogicalField("PROTECT", false),
          BytesField("OUTPASS", 50),
          CharField("SIMPACKAGE", 40),
          LogicalField("XSCRIPTS"),
          LogicalField("XJUNK"),
          LogicalField("XIMAGES"),
          LogicalField("XUSECOOKIE"),
          Count("VISITLEN"),
          DateTimeNumber("FIRSTDATE"),
          DateTimeNumber("LASTDATE"),
          DateTimeNumber("LASTUPDATE"),
          DateTimeNumber("LASTSCAN"),
          CharField("CAMPIDENT", 20, "source"),
          MemoField("LASTERROR"),
          MemoField("INCLDOMAIN"),
          MemoField("EXCLDOMAIN"),
          CharField("CNTVISIT", 10, "Each file"),
          DateTimeNumber("WHENLOCKED"),
          LogicalField("READONLY"),
      },
      {Tag("DESCRIPT", "UPPER(DESCRIPT)"), Tag("PROFINDEX", "PROFINDEX"),
       Tag("GROUPSITE", "UPPER(GROUPNAME+DESCRIPT)")});
}

TableDef GlobalTable() {
  return TableDef(
      std::string(kGlobalTable),
      {
          CharField("ESERVER", 40),   CharField("EMAILFROM", 40),
          CharField("ESUBJECT", 40),  CharField("EMAILREPLY", 40),
          CharField("EACCOUNT", 40),  CharField("EPASSWORD", kStoredSecretWidth),  // stored encoded
          CharField("CREATEACT", 12), LogicalField("DISABLESCH"),
          LogicalField("USEDEFBROW"), LogicalField("SHOWOTHDET"),
          CharField("LANGUAGE", 30),  CharField("MAILTYPE", 5),
          CharField("MAPIPROF", 40),  CharField("MAPIPASS", kStoredSecretWidth),  // stored encoded
          LogicalField("DIALMANUAL"), LogicalField("DIALSCHED"),
          LogicalField("DIALDIALOG"), LogicalField("DIALPCONN"),
          Count("DNSTIMEOUT"),        LogicalField("SHOWINFODL"),
          LogicalField("NETSCCOMP"),  Count("IPSTODO"),
          Count("THREADSSIM"),        LogicalField("SCHRUNNING"),
          LogicalField("TSERVAWARE"), LogicalField("CLSEMENU"),
          MemoField("EXCLFILTER"),    CharField("SIMPACKAGE", 40),
          LogicalField("XSCRIPTS"),   LogicalField("XJUNK"),
          LogicalField("XIMAGES"),    LogicalField("XUSECOOKIE"),
          Count("VISITLEN"),
      });
}

TableDef ScheduleTable() {
  return TableDef(std::string(kScheduleTable),
                  {
                      CharField("DUMMY", 12),
                      CharField("DESCRIPT", 40),
                      CharField("TASKDESC", 40),
                      CharField("STATUS", 30),
                      CharField("THEDATE", 30),
                      CharField("RESULTSTO", 100),
                      CharField("OUTPUTTO", 30),
                      CharField("REPFORMAT", 10),
                      Count("REPTEVERY"),
                      CharField("PERIOD", 20),
                      NumericField("REPTPERIOD", 18, 8, 0),
                      CharField("LASTRUN", 30),
                      CharField("NEXTRUNAT", 30),
                      CharField("OUTPUTSITE", 40),
                      CharField("OUTLOGIN", 40),
                      CharField("CHANGEDATA", 40),
                      LogicalField("SCHACTIVE"),
                      CharField("REPPERIOD", 20),
                      CharField("SPANTIME", 5),
                      CharField("SPANIND", 20),
                      CharField("SPANDAY", 40, "the last day of last month"),
                      CharField("ENDDATE", 30),
                      LogicalField("LOCKED"),
                      BytesField("OUTPASS", 50),
                  },
                  {Tag("DUMMY", "DUMMY"), Tag("DESCRIPT", "UPPER(DESCRIPT)")});
}

TableDef ProfilesAllowedTable() {
  return TableDef(
      std::string(kProfilesAllowedTable),
      {
          CharField("GROUPNAME", 30), CharField("NUMALLOWED", 5, "1"), CharField("SERVERGRP", 30),
          CharField("GROUPDESC", 30), MemoField("LOGINDIR"), CharField("LOGIN", 15),
          CharField("PASSWORD", kStoredSecretWidth),  // stored encoded
      },
      {Tag("GROUPNAME", "UPPER(GROUPNAME)")});
}

TableDef IPMasterTable() {
  return TableDef(std::string(kIPMasterTable),
                  {
                      Count("INTIPSTART"),
                      Count("INTIPEND"),
                      CharField("IPSTART", 15),
                      CharField("IPEND", 15),
                      CharField("IPRESOLVED", 50),
                      CharField("IP", 15),
                      CharField("CITY", 20),
                      CharField("STATEPROV", 20),
                      CharField("COUNTRYCOD", 8),
                  },
                  {Tag("INTIPSTART", "INTIPSTART")});
}

// The second IP range table: range names stored enciphered.
TableDef IPMasterNewTable() {
  return TableDef(std::string(kIPMasterNewTable),
                  {Count("INTIPSTART"), Count("INTIPEND"), BytesField("IPENCRYPT", 50)},
                  {Tag("INTIPSTART", "INTIPSTART")});
}

TableDef IPCountryTable() {
  return TableDef(std::string(kIPCountryTable),
                  {Count("IPSTART"), Count("IPEND"), CharField("COUNTRYCOD", 8)},
                  {Tag("IPSTART", "IPSTART")});
}

// The report list read by the report server.
TableDef ReportsTable() {
  return TableDef(std::string(kReportsTable),
                  {
                      CharField("EMFNAME", 40),
                      CharField("DESCRIPT", 60),
                      CharField("HITSDESC", 40),
                      CharField("LEFTTITLE", 60),
                      CharField("BOTTITLE", 60),
                      LogicalField("SHOWASNORM"),
                      MemoField("COLHEAD"),
                      MemoField("COLTYPES"),
                      MemoField("COLALIGN"),
                      MemoField("COLWIDTHS"),
                      MemoField("COLNAMES"),
                      CharField("TOTCOLUMNS", 100),
                      LogicalField("SUBTOTAL"),
                      CharField("DETAILON", 60),
                      LogicalField("SHOWDETREP"),
                      LogicalField("BUSEGROUPS"),
                      // The report's row counts: bars per chart, table rows, sub-table rows.
                      NumericField("GRAPHCOUNT", 6, 0, 0),
                      NumericField("TABLECOUNT", 6, 0, 0),
                      NumericField("TABSUBCNT", 6, 0, 0),
                  },
                  {Tag("DESCRIPT", "UPPER(DESCRIPT)")});
}

TableDef WorldTable() {
  return TableDef(std::string(kWorldTable),
                  {CharField("CODE", 8), Count("POP_CNTRY"), CharField("CNTRY_NAME", 40)},
                  {Tag("CODE", "UPPER(CODE)")});
}

TableDef SEngineTable() {
  return TableDef(std::string(kSEngineTable),
                  {
                      CharField("ENGINE", 20),
                      CharField("ID", 50),
                      CharField("INDICATOR1", 15),
                      CharField("INDICATOR2", 15),
                      CharField("INDICATOR3", 15),
                      CharField("IMGNAME", 20),
                      CharField("COUNTRY", 5),
                      CharField("SE_TYPE", 20),
                  },
                  {Tag("ID", "UPPER(ID)")});
}

TableDef SMainTable() {
  return TableDef(std::string(kSMainTable),
                  {IntegerField("PROFINDEX"), CharField("DDATE", 5), Count("HITS"),
                   Count("PAGEVIEWS"), Count("CLIENTS"), NumericField("NKB", 20, 4, 0)},
                  {Tag("PROFDATE", "PROFINDEX+DDATE")});
}

}  // namespace

const xbase::Catalogue& DatamainCatalogue() {
  static const xbase::Catalogue* const kCatalogue = [] {
    auto* c = new xbase::Catalogue();
    const Status s = c->Add({SiteTable(), GlobalTable(), ScheduleTable(), ProfilesAllowedTable(),
                             IPMasterTable(), IPMasterNewTable(), IPCountryTable(), ReportsTable(),
                             WorldTable(), SEngineTable(), SMainTable()});
    if (!s.ok()) std::abort();  // the list above is code; a bad entry is caught by every test run
    return c;
  }();
  return *kCatalogue;
}

}  // namespace orv::shared
