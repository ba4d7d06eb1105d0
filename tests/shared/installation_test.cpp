#include "shared/installation.h"

#include <gtest/gtest.h>

#include <optional>

#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/temp_root.h"
#include "support/sqlite3_command.h"

namespace orv::shared {
namespace {

using test::RunSqlite3;
using testing::TempRoot;

TEST(InstallationTest, CreatesEveryTableAndOneGlobalRecordOnce) {
  TempRoot root;
  auto first = CreateInstallation(root.path() / "orvanta");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(first->tables_created.size(), DatamainCatalogue().tables().size());
  EXPECT_TRUE(first->tables_present.empty());
  EXPECT_TRUE(first->global_record_added);
  EXPECT_EQ(first->datamain_file, root.path() / "orvanta" / "Datamain" / "datamain.db");
  EXPECT_EQ(first->lookup_lists_written.size(), 7u);
  EXPECT_EQ(first->registry_file, root.path() / "orvanta" / "registry.db");
  EXPECT_TRUE(std::filesystem::exists(first->registry_file));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "orvanta" / "DataMDM" / "Councode.txt"));
  auto again = CreateInstallation(root.path() / "orvanta");
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->tables_created.empty());
  EXPECT_TRUE(again->lookup_lists_written.empty());
  EXPECT_FALSE(again->global_record_added);
  auto db = OpenDatamain(root.path() / "orvanta");
  ASSERT_TRUE(db.ok());
  auto global = xbase::Table::Open(**db, kGlobalTable);
  ASSERT_TRUE(global.ok());
  EXPECT_EQ(*(*global)->RecordCount(), 1);
}

// The profile table as the sqlite3 command shows it: every field in the shared order.
TEST(InstallationTest, ProfileTableSchemaHasTheFieldsInOrder) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 command";
  TempRoot root;
  auto made = CreateInstallation(root.path());
  ASSERT_TRUE(made.ok());
  auto names = RunSqlite3(made->datamain_file,
                          "SELECT group_concat(name, ' ') FROM pragma_table_info('ssite')");
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names,
            "PROFINDEX GROUPNAME MYPASSWORD DESCRIPT CREATEACT FOLDER RECORDLOCK SITEDESC ADDRESS "
            "METHOD REPFORMAT "
            "LASTDOWNLD WEBSITEURL LOGIN LASTPINFIL LOGINDIR FIL1STLIN LLOGINDIR HLOGINDIR "
            "SERVERID SUBSID BRNPASS "
            "DELETELOG OVERWDATA REFAVAIL RECCOUNT THEME LOGFILFORM LOGFILFLDS DATEFORMAT "
            "MULTILOGS FLUSHDNS OUTPUTTO "
            "OUTFILE RESULTSTO OUTPUTSITE OUTLOGIN SHOWLOGO LOGONAME LANGUAGE IMAGETYPE REPORTLINE "
            "AUTODNS INCLFILE "
            "INCLIP INCLSIP INCLSPORT INCLREF INCLBR INCLAUTHUS INCLKEYW EXCLFILE EXCLIP EXCLSIP "
            "EXCLSPORT EXCLREF "
            "EXCLBR EXCLAUTHUS EXCLKEYW NUMTOSHOW SHOWONREP TIMEZONE FTPPASSIVE FTPPORT SHOWHITS "
            "SHOWPAGEVW "
            "SHOWCLIENT SHOWBANDW ASPSEPAR DEFPAGE ASSUMECONN ODBCTABLE GRAPHPANEL IMAGENUM "
            "REPONGEN LIVEIMGURL "
            "SERVERGRP SUSPEND INCLIMAGES LOOKUPPAGE EMAILTEXT SITETYPE PROFILTYPE PROTECT OUTPASS "
            "SIMPACKAGE "
            "XSCRIPTS XJUNK XIMAGES XUSECOOKIE VISITLEN FIRSTDATE LASTDATE LASTUPDATE LASTSCAN "
            "CAMPIDENT LASTERROR "
            "INCLDOMAIN EXCLDOMAIN CNTVISIT WHENLOCKED READONLY _DELETED\n");
  auto schema = RunSqlite3(made->datamain_file, ".schema ssite");
  ASSERT_TRUE(schema.has_value());
  EXPECT_NE(schema->find("\"DESCRIPT\" TEXT DEFAULT '',  -- C 40"), std::string::npos) << *schema;
}

TEST(InstallationTest, ProfileInsertedByTheCommandReadsBackWithDefaults) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 command";
  TempRoot root;
  auto made = CreateInstallation(root.path());
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(
      RunSqlite3(made->datamain_file, "INSERT INTO ssite(PROFINDEX, DESCRIPT) VALUES(7, 'Shop')")
          .has_value());
  auto db = OpenDatamain(root.path());
  ASSERT_TRUE(db.ok());
  auto site = xbase::Table::Open(**db, kSiteTable);
  ASSERT_TRUE(site.ok());
  ASSERT_TRUE((*site)->SelectTag("DESCRIPT").ok());
  auto found = (*site)->Seek("shop");
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(*found) << "profile names are found without case";
  EXPECT_EQ((*site)->GetString("OUTPUTTO"), "Show Report on Screen");
  EXPECT_EQ((*site)->GetDouble("FTPPORT"), 21);
  EXPECT_TRUE((*site)->GetBool("SHOWHITS"));
  EXPECT_EQ((*site)->GetString("LOGFILFORM"), "Auto-detect");
  EXPECT_EQ((*site)->GetDate("LASTDOWNLD"), 0);
}

}  // namespace
}  // namespace orv::shared
