#include "reportserver/delivery/report_delivery.h"

#include <system_error>

#include "base/ascii.h"
#include "platform/archive/archive.h"
#include "platform/datetime/format.h"
#include "platform/net/mail_message.h"
#include "platform/registry/services.h"
#include "reportserver/delivery/folder_copy.h"
#include "reportserver/delivery/word_document.h"
#include "shared/connection.h"
#include "shared/file_helpers.h"
#include "shared/funcs.h"
#include "shared/funcs_dates.h"

namespace orv::delivery {

namespace {

constexpr std::string_view kWordMissing =
    "Error: MS Word 2000 is NOT present on this computer - Output aborted";

DeliveryOutcome Failed(std::string text, Status status) {
  return {std::move(status), "", std::move(text)};
}

// The mail settings of the one-row global table, the password in clear.
struct MailSettings {
  std::string mail_type, from, subject, account, password, server;
  int port = 25;
};

MailSettings ReadMailSettings(const xbase::Table* global, std::string_view key) {
  MailSettings m;
  if (global == nullptr || !global->has_record()) return m;
  m.mail_type = global->GetString("MAILTYPE");
  m.from = std::string(ascii::Trim(global->GetString("EMAILFROM")));
  m.subject = std::string(ascii::Trim(global->GetString("ESUBJECT")));
  m.account = std::string(ascii::Trim(global->GetString("EACCOUNT")));
  m.password = shared::XorUnscrambleText(ascii::Trim(global->GetBytes("EPASSWORD")), key);
  std::string server(ascii::Trim(global->GetString("ESERVER")));
  // "host:port" names another port than 25.
  const std::size_t colon = server.rfind(':');
  if (colon != std::string::npos && server.find(':') == colon) {
    const std::string digits = server.substr(colon + 1);
    const int port = std::atoi(digits.c_str());
    if (port > 0 && port < 65536 && digits.find_first_not_of("0123456789") == std::string::npos) {
      m.port = port;
      server.resize(colon);
    }
  }
  m.server = server;
  return m;
}

}  // namespace

std::string ArchiveNameOf(dt::DateTime now) {
  return "ov" + dt::FormatDateTime("yymmdd", now) + ".zip";
}

ReportDelivery::ReportDelivery(DeliveryContext context) : ctx_(std::move(context)) {
  if (!ctx_.internet_connected) ctx_.internet_connected = shared::IsInternetConnected;
  ftp_.SetReporter(ctx_.channel);
}

fs::path ReportDelivery::HtmlFolder() const { return ctx_.site_folder / "HTML"; }

void ReportDelivery::Progress(std::string_view text) {
  if (ctx_.channel != nullptr) ctx_.channel->SendProgress(text);
}

void ReportDelivery::ReportError(std::string_view text) {
  last_text_ = std::string(text);
  if (ctx_.called_from_schedule) {
    (void)shared::WriteDailyLog(ctx_.base_folder, text, *ctx_.clock);
  } else if (ctx_.channel != nullptr) {
    ctx_.channel->SendErrorText(text);
  }
}

void ReportDelivery::ReportSuccess(std::string_view text) {
  last_text_ = std::string(text);
  if (ctx_.called_from_schedule) {
    (void)shared::WriteDailyLog(ctx_.base_folder, text, *ctx_.clock);
  } else if (ctx_.channel != nullptr) {
    ctx_.channel->SendSuccessText(text);
  }
}

void ReportDelivery::Unlock() {
  if (ctx_.unlock_site) ctx_.unlock_site();
}

bool ReportDelivery::CheckConnection(bool* dialled) {
  *dialled = false;
  const bool dial_on =
      ctx_.global != nullptr && ctx_.global->has_record() && ctx_.global->GetBool("DIALPCONN");
  if (ctx_.called_from_schedule) {
    if (!ctx_.internet_connected() && !dial_on) {
      (void)shared::WriteDailyLog(ctx_.base_folder, "Error: Not connected to Internet",
                                  *ctx_.clock);
      return false;
    }
    return true;
  }
  if (!settings_.assume_connection && dial_on && !ctx_.internet_connected()) {
    if (shared::DialInternet()) {
      *dialled = true;
      return true;
    }
    Progress("Ready");
    return false;
  }
  return true;
}

DeliveryOutcome ReportDelivery::DeliverReport(std::int64_t schedule_number) {
  const dt::DateTime now = ctx_.clock->Now();
  const xbase::Table* schedule = nullptr;
  if (ctx_.called_from_schedule) {
    if (ctx_.schedule == nullptr) return Failed("", Status::Invalid("no schedule table"));
    const Status located = LocateSchedule(*ctx_.schedule, schedule_number);
    if (!located.ok()) {
      ReportError("Error: " + located.message());
      return Failed(last_text_, located);
    }
    schedule = ctx_.schedule;
  }
  const std::string key =
      ctx_.settings != nullptr ? DeliveryKey(*ctx_.settings) : std::string(kDefaultDeliveryKey);
  settings_ = ReadDeliverySettings(*ctx_.profile, schedule, ctx_.site_name, now, key);

  if (IsWordFormat(settings_.report_format)) {
    if (ctx_.office_program.empty()) ctx_.office_program = FindOfficeProgram();
    if (!IsWordAvailable(ctx_.office_program)) {
      ReportError(kWordMissing);
      Unlock();
      return Failed(last_text_, Status::NotFound(std::string(kWordMissing.substr(7))));
    }
    Progress("Please wait...Converting to MS Word");
    const Status word = MakeWordDocument();
    if (!word.ok()) {
      ReportError("Error: " + word.message());
      Unlock();
      return Failed(last_text_, word);
    }
  }

  const std::string& kind = settings_.output_kind;
  DeliveryOutcome outcome;
  if (kind == kOutputEmail) {
    outcome = Email();
    // The pages stay for another try when the mail did not go.
    if (outcome.status.ok()) shared::DeleteFolderFiles(HtmlFolder());
  } else if (kind == kOutputMainScreen) {
    Unlock();
  } else if (kind == kOutputFtp) {
    outcome = Upload();
  } else if (IsScreenOutput(kind)) {
    outcome = Screen();
  } else {
    outcome = CopyToFolder();
  }
  if (outcome.result_text.empty()) outcome.result_text = last_text_;
  return outcome;
}

Status ReportDelivery::MakeWordDocument() {
  TfrmMyWord word;
  word.SetReporter(ctx_.channel);
  WordJob job;
  job.site_name = ctx_.site_name;
  job.html_folder = HtmlFolder();
  job.catalogue = ctx_.catalogue;
  job.texts = ctx_.texts;
  job.office_program = ctx_.office_program;
  return word.btnOpenWordClick(job);
}

DeliveryOutcome ReportDelivery::Screen() {
  // No screen on a server: the start page is made ready and its path reported.
  const fs::path start = HtmlFolder() / settings_.start_page;
  const std::string logo = CheckedLogoName(settings_.logo);
  if (!logo.empty()) {
    for (const fs::path& source : {ctx_.base_folder / logo, ctx_.base_folder / "images" / logo,
                                   ctx_.base_folder / "images" / "50x20" / logo}) {
      std::error_code ec;
      if (fs::is_regular_file(source, ec)) {
        (void)shared::CopyOneFile(source, HtmlFolder() / logo, /*fail_if_exists=*/false);
        break;
      }
    }
  }
  if (ctx_.called_from_schedule)
    (void)shared::WriteDailyLog(ctx_.base_folder, "Sent to Screen ", *ctx_.clock);
  std::error_code ec;
  if (!fs::is_regular_file(start, ec)) {
    ReportError("Error: the start page " + start.string() + " was not written");
    return {Status::NotFound("the start page " + start.string() + " was not written"), "",
            last_text_};
  }
  // No screen on a server: the caller is told where the start page is.
  Progress("Start page " + start.string());
  if (ctx_.channel != nullptr) ctx_.channel->SendScreenDone();
  return {Status::Ok(), start.string(), ""};
}

DeliveryOutcome ReportDelivery::CopyToFolder() {
  const std::string& target = settings_.target;
  Progress("Copying Files to Folder " + target);
  const std::string failure = "Error: Could not copy report to Folder " + target;
  Status status = Status::Ok();
  if (ascii::Trim(target).empty()) {
    status = Status::Invalid("No target folder was given");
  } else {
    const ExportRules rules = ctx_.settings != nullptr
                                  ? ReadExportRules(ctx_.base_folder, *ctx_.settings)
                                  : ExportRules{ctx_.base_folder, {}};
    Result<fs::path> folder = ResolveCopyTarget(rules, target);
    if (!folder.ok()) {
      status = folder.status();
    } else {
      std::error_code ec;
      fs::create_directories(*folder, ec);
      status = CopyFilesToFolder((HtmlFolder() / "*.*").string(), *folder, ctx_.base_folder,
                                 ctx_.site_name, ctx_.clock->Now(),
                                 [this](const std::string& line) { Progress(line); });
      if (status.ok()) shared::DeleteDocFiles(HtmlFolder());
    }
  }
  if (status.ok()) {
    ReportSuccess("Report Copied to Folder " + target);
  } else {
    ReportError(failure);
    // The reason, for the caller that prints it.
    if (ctx_.channel != nullptr && !ctx_.called_from_schedule)
      ctx_.channel->SendProgress(status.message());
  }
  Unlock();
  return {status, "", last_text_};
}

DeliveryOutcome ReportDelivery::Upload() {
  bool dialled = false;
  Status status = Status::Io("Not connected to Internet");
  if (CheckConnection(&dialled)) {
    if (ctx_.channel != nullptr) ctx_.channel->SendUploadStart();
    FtpUploadRequest request;
    request.host = settings_.ftp_host;
    request.user = settings_.ftp_user;
    request.port = settings_.ftp_port;
    request.remote_folder = settings_.target;
    request.local_mask = (HtmlFolder() / "*.*").string();
    request.password = settings_.ftp_password;
    request.passive = settings_.ftp_passive;
    request.client_options = ctx_.ftp_client_options;
    status = ftp_.Upload(request);
    const std::string& host = settings_.ftp_host;
    const std::string& target = settings_.target;
    if (status.ok()) {
      ReportSuccess(ctx_.called_from_schedule
                        ? "Uploaded to " + target + " at " + host
                        : "Uploaded via FTP to \r" + target + "\r at \r" + host);
    } else {
      ReportError(ctx_.called_from_schedule
                      ? std::string("Error: Could not upload to FTP Site")
                      : "Error: Could not upload to FTP Site \r" + target + "\r at \r" + host);
      if (ctx_.channel != nullptr && !ctx_.called_from_schedule)
        ctx_.channel->SendProgress(status.message());
    }
    if (ctx_.channel != nullptr) ctx_.channel->SendUploadEnd();
  }
  if (dialled) {
    Progress("Disconnecting...Please wait...");
    shared::HangUpInternet();
  }
  if (ctx_.channel != nullptr) ctx_.channel->SendDeliveryDone();
  Unlock();
  // The pages stay for another try when the upload did not succeed.
  if (status.ok()) shared::DeleteFolderFiles(HtmlFolder());
  return {status, "", last_text_};
}

Status ReportDelivery::ZipPages(const fs::path& archive) {
  // Written under a temporary name and renamed, so that a run of the same day never leaves a
  // half-written archive under the day's name.
  const fs::path partial = archive.string() + ".part";
  std::error_code ec;
  fs::remove(partial, ec);
  for (const std::string& file : shared::ListFilesToListBox(HtmlFolder(), "*.*")) {
    ORV_RETURN_IF_ERROR(archive::AddFileToZip(partial.string(), (HtmlFolder() / file).string()));
  }
  if (!fs::exists(partial, ec)) return Status::NotFound("there are no pages to mail");
  fs::rename(partial, archive, ec);
  if (ec) return Status::Io("cannot put the archive " + archive.string() + " in place");
  return Status::Ok();
}

DeliveryOutcome ReportDelivery::Email() {
  const std::string& recipient = settings_.target;
  bool dialled = false;
  if (!CheckConnection(&dialled)) {
    ReportError("Error: No internet connection");
    return {Status::Io("No internet connection"), "", last_text_};
  }
  Status status = Status::Ok();
  const fs::path extract = ctx_.site_folder / "Extract";
  std::error_code ec;
  fs::create_directories(extract, ec);
  const fs::path archive = extract / ArchiveNameOf(ctx_.clock->Now());
  Progress("Zipping files");
  status = ZipPages(archive);
  if (status.ok()) {
    Progress("Emailing Report to " + recipient);
    const std::string key =
        ctx_.settings != nullptr ? DeliveryKey(*ctx_.settings) : std::string(kDefaultDeliveryKey);
    const MailSettings mail = ReadMailSettings(ctx_.global, key);
    net::MailMessage message;
    message.from = mail.from;
    message.subject = shared::ExpandNameMacros(mail.subject, ctx_.site_name, ctx_.clock->Now());
    message.attachments.push_back(
        {archive.string(), archive.filename().string(), "application/zip"});
    Result<std::vector<std::string>> to = net::ParseAddressList(recipient);
    if (!to.ok()) {
      status = to.status();
    } else {
      message.to = *to;
      if (mail.mail_type != "SMTP") {
        // The platform's own mail system: the system's sendmail.
        message.body = "Orvix Reports\r\n";
        status = net::SendMailSendmail(ctx_.sendmail_program, message);
        if (status.ok()) ReportSuccess("Report Emailed success to " + recipient);
      } else {
        message.body = (ascii::Trim(settings_.mail_text).empty() ? std::string("Orvix report ")
                                                                 : settings_.mail_text) +
                       "\r\n";
        net::SmtpOptions smtp;
        smtp.host = mail.server;
        smtp.port = mail.port;
        smtp.user = mail.account;
        smtp.password = mail.account.empty() ? "" : mail.password;
        smtp.tls_verify_peer = ctx_.smtp_tls_verify_peer;
        smtp.tls_ca_file = ctx_.smtp_tls_ca_file;
        Progress("Connected..Preparing to send");
        status = net::SendMailSmtp(smtp, message);
        Progress("Disconnected");
        if (status.ok()) {
          ReportSuccess("Report Emailed success to " + recipient);
          shared::DeleteDocFiles(HtmlFolder());
        }
      }
    }
  }
  if (!status.ok()) {
    ReportError("Error: Could not connect to email report to " + recipient);
    if (ctx_.channel != nullptr && !ctx_.called_from_schedule)
      ctx_.channel->SendProgress(status.message());
  }
  if (dialled) {
    Progress("Disconnecting...Please wait...");
    shared::HangUpInternet();
  }
  if (ctx_.channel != nullptr) ctx_.channel->SendEmailDone("OK");
  return {status, "", last_text_};
}

}  // namespace orv::delivery
