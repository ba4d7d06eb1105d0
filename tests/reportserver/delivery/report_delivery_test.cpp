// The delivery of a report run from a profile's (or a schedule's) settings: the folder copy, the
// e-mail of the zipped pages to a real SMTP server, the FTP upload to a real FTP server, the Word
// document, and the screen, each with the texts it reports.
#include "reportserver/delivery/report_delivery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "platform/process/child_process.h"
#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"
#include "platform/xbase/database.h"
#include "reportserver/delivery/word_document.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/funcs.h"
#include "shared/installation.h"
#include "support/file_text.h"
#include "support/ftp/ftp_test_server.h"
#include "support/servers/smtp_test_server.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

// This moment fixes the values that the tests expect from macros and file names: %mm% is 12, %dd%
// is 31, and the day log is 2026_12_31.log.
const dt::DateTime kNow = dt::EncodeDateTime(2026, 12, 31, 8, 30, 0, 0);
constexpr const char* kFtpPassword = "Upl0ad-Secret";

// Keeps each status message in the order it came. The answer 0 lets the run go on.
class Recorder : public StatusReceiver {
 public:
  int OnStatus(std::string_view message) override {
    messages.emplace_back(message);
    return 0;
  }
  // Compares the whole message, while Mentions looks for a part of it. Mentions suits lines that
  // hold a temporary path, and checks that a kind of message is absent.
  bool Has(std::string_view text) const {
    for (const auto& m : messages)
      if (m == text) return true;
    return false;
  }
  bool Mentions(std::string_view text) const {
    for (const auto& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messages;
};

class DeliveryTest : public ::testing::Test {
 protected:
  // The order matters: the installation creates the database that is opened next, the tables need
  // that database, and the profile record needs the site table. The four pages then stand for a
  // finished report.
  void SetUp() override {
    base_ = dir_.path() / "base";
    ASSERT_TRUE(shared::CreateInstallation(base_).ok());
    auto db = shared::OpenDatamain(base_);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(*db);
    site_ = Open(shared::kSiteTable);
    global_ = Open(shared::kGlobalTable);
    schedule_ = Open(shared::kScheduleTable);
    ASSERT_TRUE(shared::AppendProfile(*site_, clock_, [](xbase::Table& t) {
                  return t.SetString("DESCRIPT", "Shop");
                }).ok());
    site_folder_ = base_ / "Sites" / "Shop";
    html_ = site_folder_ / "HTML";
    fs::create_directories(html_);
    test::WriteFile(html_ / "default.htm", "<frameset></frameset>");
    test::WriteFile(html_ / "toc.htm", "<html>menu</html>");
    test::WriteFile(html_ / "toppages.htm", "<html><body><h2>Top Pages</h2></body></html>");
    test::WriteFile(html_ / "stoppages.png", "png");
  }

  // A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
  // value. The caller then gets a null pointer.
  std::unique_ptr<xbase::Table> Open(std::string_view name) {
    auto t = xbase::Table::Open(*db_, name);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(*t) : nullptr;
  }
  // Edits the record the site table stands on, without moving. It relies on the profile added in
  // SetUp still being the current one.
  void SetProfile(const std::function<Status(xbase::Table&)>& change) {
    ASSERT_TRUE(site_->Edit().ok());
    ASSERT_TRUE(change(*site_).ok());
    ASSERT_TRUE(site_->Post().ok());
  }
  // Moves to the first record before editing, so unlike SetProfile it does not depend on where the
  // table stood.
  void SetGlobal(const std::function<Status(xbase::Table&)>& change) {
    ASSERT_TRUE(global_->First().ok());
    ASSERT_TRUE(global_->Edit().ok());
    ASSERT_TRUE(change(*global_).ok());
    ASSERT_TRUE(global_->Post().ok());
  }
  // Sets the kind of output and its target in the profile. Runs for a schedule take both from the
  // schedule record instead.
  void Output(std::string_view kind, std::string_view target) {
    SetProfile([&](xbase::Table& t) {
      ORV_RETURN_IF_ERROR(t.SetString("OUTPUTTO", kind));
      return t.SetString("RESULTSTO", target);
    });
  }

  // Builds a new context and a new delivery for each call, so a test can change settings and
  // deliver again. The tables, the clock, the registry and the channel are lent as pointers; the
  // fixture owns them and outlives the delivery.
  DeliveryOutcome Deliver(std::int64_t schedule = 0, bool scheduled = false) {
    DeliveryContext ctx;
    ctx.site_name = "Shop";
    ctx.base_folder = base_;
    ctx.site_folder = site_folder_;
    ctx.called_from_schedule = scheduled;
    ctx.channel = &channel_;
    ctx.clock = &clock_;
    ctx.settings = &registry_;
    ctx.profile = site_.get();
    ctx.schedule = schedule_.get();
    ctx.global = global_.get();
    // Counts the calls, so that the tests can check that the site is released once on success and
    // on failure alike.
    ctx.unlock_site = [this] { ++unlocks_; };
    // Answers the connection check itself, so the mail and FTP tests do not depend on the
    // machine's network.
    ctx.internet_connected = [] { return true; };
    ctx.office_program = office_program_;
    ctx.catalogue = {{.descript = "Top Pages", .heading = "Page Reports"}};
    (void)global_->First();
    ReportDelivery delivery(std::move(ctx));
    return delivery.DeliverReport(schedule);
  }
  // The log is found by the day of the fixed clock, so the delivery has to take its date from the
  // context and not from the system.
  std::string DayLog() const {
    return test::ReadFile(base_ / "Logs" / (dt::FormatDateTime("yyyy_mm_dd", kNow) + ".log"));
  }

  // Members are destroyed in reverse order: the tables go before the database they use, and the
  // database before the temporary folder it lies in. In the same way receiver_ must be built
  // before channel_, which holds its address.
  test::TempFolder dir_{"delivery"};
  fs::path base_, site_folder_, html_;
  dt::FixedClock clock_{kNow};
  reg::MemoryRegistry registry_;
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> site_, global_, schedule_;
  Recorder receiver_;
  StatusChannel channel_{"Shop", &receiver_};
  // The path does not exist, so Word output counts as not installed unless a test sets a real
  // program.
  std::string office_program_ = "/nonexistent/soffice";
  int unlocks_ = 0;
};

TEST_F(DeliveryTest, CopiesIntoAFolderWithItsNameMacros) {
  Output("Copy to folder", "Out\\%site%-%mm%");
  const DeliveryOutcome out = Deliver();
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();
  EXPECT_EQ(test::ReadFile(base_ / "Out" / "Shop-12" / "toppages.htm"),
            "<html><body><h2>Top Pages</h2></body></html>");
  EXPECT_TRUE(fs::exists(base_ / "Out" / "Shop-12" / "stoppages.png"));
  // The result names the target with its macros expanded but with the backslash as the profile has
  // it, not as the path on disk.
  EXPECT_TRUE(receiver_.Has("1199;Shop;Report Copied to Folder Out\\Shop-12"));
  EXPECT_TRUE(receiver_.Mentions("1174;Shop;Copying toppages.htm to "));
  // The site must be released exactly once in a run.
  EXPECT_EQ(unlocks_, 1);
}

TEST_F(DeliveryTest, RefusesACopyOutsideTheAllowedFoldersAndAnEmptyTarget) {
  const fs::path outside = dir_.path() / "elsewhere";
  Output("Copy to folder", outside.string());
  DeliveryOutcome out = Deliver();
  EXPECT_EQ(out.status.code(), Code::kRefused);
  EXPECT_TRUE(
      receiver_.Has("1199;Shop;Error: Could not copy report to Folder " + outside.string()));
  // The target is checked before it is created, so a refused folder leaves nothing behind.
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(html_ / "toppages.htm")) << "the pages stay after a failed copy";

  // Allowed once the folder is named in Control\ExportRoots.
  reg::WriteProductSetting(registry_, reg::kControl, "ExportRoots", outside.string());
  // The same target now passes, because the export roots are read again for this delivery.
  out = Deliver();
  EXPECT_TRUE(out.status.ok()) << out.status.ToString();
  EXPECT_TRUE(fs::exists(outside / "toppages.htm"));

  // The earlier messages are cleared because the first refusal reported its failure with the same
  // opening words.
  receiver_.messages.clear();
  Output("Copy to folder", "   ");
  // A blank target is a failure of its own. It is not taken as the base folder, and the message
  // ends where the name would stand.
  out = Deliver();
  EXPECT_FALSE(out.status.ok());
  EXPECT_TRUE(receiver_.Has("1199;Shop;Error: Could not copy report to Folder "));
}

TEST_F(DeliveryTest, AScheduledRunTakesTheScheduleRecordAndWritesTheDayLog) {
  ASSERT_TRUE(schedule_->Append().ok());
  // The schedule number is stored as a key text made by ScheduleKey, and the delivery finds the
  // record by it. The plain number would not be certain to match.
  ASSERT_TRUE(schedule_->SetString("DUMMY", ScheduleKey(42)).ok());
  ASSERT_TRUE(schedule_->SetString("OUTPUTTO", "Copy to folder").ok());
  ASSERT_TRUE(schedule_->SetString("RESULTSTO", "Scheduled\\%site%").ok());
  ASSERT_TRUE(schedule_->Post().ok());
  ASSERT_TRUE(schedule_->First().ok());
  Output("Copy to folder", "Direct");  // not read by a scheduled run

  const DeliveryOutcome out = Deliver(42, /*scheduled=*/true);
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();
  EXPECT_TRUE(fs::exists(base_ / "Scheduled" / "Shop" / "toppages.htm"));
  EXPECT_FALSE(fs::exists(base_ / "Direct"));
  EXPECT_NE(DayLog().find("Report Copied to Folder Scheduled\\Shop"), std::string::npos);
  EXPECT_FALSE(receiver_.Mentions("1199;")) << "scheduled results go to the day log only";

  // No record has the key for 7. The run ends with an error and does not fall back on the
  // profile's own output.
  EXPECT_EQ(Deliver(7, /*scheduled=*/true).status.code(), Code::kNotFound);
}

TEST_F(DeliveryTest, WordMissingGivesOnlyItsMessage) {
  // The format is recognised in spite of its case and the blanks around it, as the Word message
  // below shows.
  SetProfile([](xbase::Table& t) { return t.SetString("REPFORMAT", " ms word "); });
  Output("EMail Report", "boss@example.com");
  const DeliveryOutcome out = Deliver();
  EXPECT_FALSE(out.status.ok());
  EXPECT_TRUE(receiver_.Has(
      "1199;Shop;Error: MS Word 2000 is NOT present on this computer - Output aborted"));
  // The missing program ends the run before the mail step. No archive is made either, so the mail
  // cannot go out with the plain pages instead.
  EXPECT_FALSE(receiver_.Mentions("Emailing")) << "no other output";
  EXPECT_FALSE(fs::exists(site_folder_ / "Extract" / ArchiveNameOf(kNow)));
  EXPECT_EQ(unlocks_, 1);
}

TEST_F(DeliveryTest, WordDocumentHoldsTheReportHeadings) {
  office_program_ = FindOfficeProgram();
  // The test is skipped where the program is missing, since the conversion needs the real one.
  if (office_program_.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  SetProfile([](xbase::Table& t) { return t.SetString("REPFORMAT", "MS WORD"); });
  Output("Copy to folder", "Word");
  const DeliveryOutcome out = Deliver();
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();
  const fs::path doc = base_ / "Word" / "Shop.doc";
  ASSERT_TRUE(fs::exists(doc));
  // The .doc format: an OLE compound file.
  const std::string bytes = test::ReadFile(doc);
  // The size is asserted before the first bytes are compared, so an empty document ends the test
  // here.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 4), "\xD0\xCF\x11\xE0");
  // Its text read back by the converter.
  const fs::path txt_dir = dir_.path() / "txt";
  // The document is converted back to text with its own user profile and home folder inside the
  // temporary folder, which keeps the run apart from the user's own office settings.
  process::ChildRequest back;
  back.argv = {office_program_,  "-env:UserInstallation=file://" + (dir_.path() / "p").string(),
               "--headless",     "--convert-to",
               "txt:Text",       "--outdir",
               txt_dir.string(), doc.string()};
  back.environment = {"HOME=" + (dir_.path() / "p").string()};
  ASSERT_TRUE(process::RunChild(back).ok());
  const std::string text = test::ReadFile(txt_dir / "Shop.txt");
  EXPECT_NE(text.find("Top Pages"), std::string::npos) << text;
  EXPECT_TRUE(receiver_.Has("1174;Shop;Please wait...Converting to MS Word;0;0"));
  EXPECT_TRUE(receiver_.Has("1174;Shop;Saving to MS Word:Top Pages;0;0"));
  EXPECT_FALSE(fs::exists(html_ / "toppages.htm")) << "the pages are removed after the export";
}

TEST_F(DeliveryTest, MailsTheZippedPagesOverSmtp) {
  testing::SmtpTestServer server;
  testing::SmtpServerOptions options;
  options.root = (dir_.path() / "mails").string();
  fs::create_directories(options.root);
  // The server has to run before the settings are written, because its port goes into ESERVER.
  ASSERT_TRUE(server.Start(options).ok());
  SetGlobal([&](xbase::Table& g) {
    ORV_RETURN_IF_ERROR(g.SetString("MAILTYPE", "SMTP"));
    ORV_RETURN_IF_ERROR(g.SetString("EMAILFROM", "stats@example.com"));
    // Macros work in the subject as well: %site% becomes Shop and %dd% becomes 31.
    ORV_RETURN_IF_ERROR(g.SetString("ESUBJECT", "Stats of %site% %dd%"));
    return g.SetString("ESERVER", "127.0.0.1:" + std::to_string(server.port()));
  });
  // A text of blanks counts as no text, so the mail gets the standard line that is checked below.
  SetProfile([](xbase::Table& t) { return t.SetString("EMAILTEXT", "   "); });
  Output("EMail Report", "boss@example.com, team@example.com");
  const DeliveryOutcome out = Deliver();
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();

  const auto mails = server.Mails();
  // Two recipients still make one mail. The second address is looked for in the envelope, since
  // that decides who receives it.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].text.find("Subject: Stats of Shop 31"), std::string::npos);
  EXPECT_NE(mails[0].text.find("Orvix report "), std::string::npos);
  EXPECT_NE(mails[0].text.find("filename=\"" + ArchiveNameOf(kNow) + "\""), std::string::npos);
  EXPECT_NE(mails[0].envelope.find("team@example.com"), std::string::npos);
  // The archive stays in the Extract folder after the mail has gone, although the pages themselves
  // are removed.
  EXPECT_TRUE(fs::exists(site_folder_ / "Extract" / ArchiveNameOf(kNow)));
  EXPECT_TRUE(
      receiver_.Has("1199;Shop;Report Emailed success to boss@example.com, team@example.com"));
  EXPECT_TRUE(receiver_.Has("1188;Shop;OK"));
  EXPECT_FALSE(fs::exists(html_ / "toppages.htm")) << "the pages go after a delivered mail";
}

TEST_F(DeliveryTest, AFailedMailIsReportedAndKeepsThePages) {
  SetGlobal([](xbase::Table& g) {
    ORV_RETURN_IF_ERROR(g.SetString("MAILTYPE", "SMTP"));
    ORV_RETURN_IF_ERROR(g.SetString("EMAILFROM", "stats@example.com"));
    // The address is well formed but the connection fails, so this covers the failure of the
    // transport and not of the settings.
    return g.SetString("ESERVER", "127.0.0.1:1");  // nobody listens
  });
  Output("EMail Report", "boss@example.com");
  EXPECT_FALSE(Deliver().status.ok());
  EXPECT_TRUE(
      receiver_.Has("1199;Shop;Error: Could not connect to email report to boss@example.com"));
  // The same 1188 line follows a delivered mail, so it does not tell success from failure. The
  // 1199 text and the returned status do.
  EXPECT_TRUE(receiver_.Has("1188;Shop;OK"));
  // Pages are removed after a delivery that succeeded. Here they must stay, so that the report can
  // be sent again.
  EXPECT_TRUE(fs::exists(html_ / "toppages.htm"));

  // A recipient text that tries to add a header is refused before anything is sent.
  receiver_.messages.clear();
  Output("EMail Report", "boss@example.com\r\nBcc: spy@example.com");
  EXPECT_EQ(Deliver().status.code(), Code::kInvalid);
  EXPECT_TRUE(receiver_.Mentions("1199;Shop;Error: Could not connect to email report to"));
}

TEST_F(DeliveryTest, UploadsByFtpFromTheProfileSettings) {
  const fs::path served = dir_.path() / "ftp";
  fs::create_directories(served / "reports");  // the upload makes one folder level
  testing::FtpTestServer server;
  testing::FtpServerOptions options;
  options.root = served.string();
  options.user = "up";
  options.password = kFtpPassword;
  // As with the mail server, the port is known after the start, and FTPPORT is filled from it.
  ASSERT_TRUE(server.Start(options).ok());
  SetProfile([&](xbase::Table& t) {
    ORV_RETURN_IF_ERROR(t.SetString("OUTPUTSITE", "127.0.0.1"));
    ORV_RETURN_IF_ERROR(t.SetString("OUTLOGIN", "up"));
    ORV_RETURN_IF_ERROR(
        t.SetBytes("OUTPASS", shared::XorUnscrambleText(kFtpPassword, kDefaultDeliveryKey)));
    return t.SetInt("FTPPORT", server.port());
  });
  Output("Send Report via FTP", "reports/%site%");
  const DeliveryOutcome out = Deliver();
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();
  // All files of the HTML folder go up, the image included, into a folder made from the expanded
  // %site%.
  for (const char* f : {"default.htm", "toc.htm", "toppages.htm", "stoppages.png"})
    EXPECT_TRUE(fs::exists(served / "reports" / "Shop" / f)) << f;
  // The carriage returns belong to the message: they set the folder and the server apart within
  // one status text, so the comparison must include them.
  EXPECT_TRUE(receiver_.Has("1199;Shop;Uploaded via FTP to \rreports/Shop\r at \r127.0.0.1"));
  EXPECT_TRUE(receiver_.Has("1181;Shop"));
  EXPECT_TRUE(receiver_.Has("1200;Shop"));
  // The password must not appear in any status message, whatever the step that wrote it.
  for (const auto& m : receiver_.messages) EXPECT_EQ(m.find(kFtpPassword), std::string::npos) << m;
  EXPECT_FALSE(fs::exists(html_ / "toppages.htm"));
}

TEST_F(DeliveryTest, TheScreenReportsTheStartPage) {
  SetProfile([](xbase::Table& t) { return t.SetString("OUTFILE", "../../etc/passwd"); });
  // A blank kind of output means the screen: nothing is copied or sent, and the outcome names the
  // page to open.
  Output("   ", "");
  const DeliveryOutcome out = Deliver();
  ASSERT_TRUE(out.status.ok()) << out.status.ToString();
  // The OUTFILE text set above does not steer the start page, which is default.htm in the site's
  // HTML folder.
  EXPECT_EQ(out.start_page, (html_ / "default.htm").string());
  EXPECT_TRUE(receiver_.Has("1224;Shop"));
}

}  // namespace
}  // namespace orv::delivery
