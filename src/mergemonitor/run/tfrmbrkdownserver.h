#pragma once
// TfrmBrkdownServer: the breakdown test form. It runs one profile's driver by hand, with a
// rebuild, and shows every progress message as one line (its fields joined by tabs); its
// "Interrupt" answers every later message with "stop". `brakkon --breakdown <profile>` is this
// form, printing the lines.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/core/progress_sink.h"
#include "mergemonitor/run/tfrmprocessbrkdown.h"

namespace orv::merge {

class TfrmBrkdownServer final : public ProgressSink {
 public:
  TfrmBrkdownServer(MergeContext& ctx, StatisticsTables& tables, TfrmProcessBrkdown::Parts parts)
      : ctx_(ctx), tables_(tables), parts_(std::move(parts)) {}

  // Edit1: the profile to run (default "Sample1"); CalledfromSchedule.
  std::string profile = "Sample1";
  bool called_from_schedule = false;
  // Every line added to Memo1 also goes here (the console).
  std::function<void(std::string_view line)> on_line;

  // "Start": runs the driver of `profile` with a rebuild. Returns the driver's last reported
  // failure ("" when none), or the reason it could not start.
  std::string Button1Click();
  // "Interrupt".
  void Button2Click() { interrupted_ = true; }

  int OnProgress(std::string_view message) override;

  const std::vector<std::string>& memo() const { return memo_; }
  const std::string& started() const { return label1_; }
  const std::string& ended() const { return label2_; }

 private:
  MergeContext& ctx_;
  StatisticsTables& tables_;
  TfrmProcessBrkdown::Parts parts_;
  std::unique_ptr<TfrmProcessBrkdown> driver_;
  bool interrupted_ = false;
  std::vector<std::string> memo_;
  std::string label1_;
  std::string label2_;
};

}  // namespace orv::merge
