/*
 * Runs one profile's driver by hand and acts as its progress receiver. Button1Click builds the
 * driver, opens the statistics tables and starts the run; meanwhile the driver calls back into
 * OnProgress, whose answer lets it go on or stops it.
 */
#include "mergemonitor/run/tfrmbrkdownserver.h"

#include <filesystem>

#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/core/progress_message.h"
#include "platform/datetime/format.h"

namespace orv::merge {

int TfrmBrkdownServer::OnProgress(std::string_view message) {
  std::string line;
  bool first = true;
  for (std::string_view field : SplitProgressMessage(message)) {
    if (!first) line += '\t';
    line += field;
    first = false;
  }
  if (on_line) on_line(line);
  memo_.push_back(std::move(line));
  // An information the user should see also goes to the day log, as in a merge run.
  if (ProgressCodeOf(message) == progress_code::kInfoBox)
    ctx_.notices.Inform(ProgressArgumentOf(message));
  ctx_.pump.ProcessMessages();
  // The pump has run just before, so an Interrupt handled there already counts for this message.
  return interrupted_ || ctx_.state.run_stop ? kAnswerStop : kAnswerGoOn;
}

std::string TfrmBrkdownServer::Button1Click() {
  interrupted_ = false;
  // The driver is kept between clicks and replaced only for another profile. The old one goes
  // first, because its destructor closes the tables both would share.
  if (!driver_ || driver_->ProfileName() != profile) {
    driver_.reset();
    driver_ = std::make_unique<TfrmProcessBrkdown>(ctx_, tables_, parts_);
    driver_->SetProfile(profile);
    driver_->SetReceiver(this);
    const Status loaded = driver_->LoadProfile();
    if (!loaded.ok()) {
      driver_.reset();
      return loaded.message();
    }
    driver_->SendProgress("Analyzing..", progress_code::kText);
  }
  driver_->scheduled = called_from_schedule;
  label1_ = dt::FormatDateTime("hh:mm:ss AM/PM", ctx_.clock.Now());
  if (!std::filesystem::is_directory(driver_->Folders().site)) {
    driver_->Run(/*rebuild=*/true);  // reports the missing site folder (code 1190)
    return "the site folder " + driver_->Folders().site.string() + " does not exist";
  }
  const Status opened = tables_.OpenAll(driver_->Folders().data);
  if (opened.ok()) {
    driver_->Run(/*rebuild=*/true);
  } else {
    // ReportProfileError stores the text, so the return at the end hands it to the caller.
    driver_->ReportProfileError("the statistics tables cannot be opened: " + opened.message());
  }
  label2_ = dt::FormatDateTime("hh:mm:ss AM/PM", ctx_.clock.Now());
  ctx_.pump.ProcessMessages();
  driver_->SaveCookies();
  driver_->CloseTables();
  return driver_->profile_error();
}

}  // namespace orv::merge
