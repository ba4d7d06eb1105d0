#pragma once
// TfrmBrowser: the browser of every counted line (IdentifyBrowser: its short name goes into the
// line's BrowserName), and the visits per day and browser (table Browser) with the browser's short
// name, capability flags and type. Every browser of a day gets an index (BrowserNDX, written into
// the line). The flags and type of a record are those of its first visit.
//
// Recognition results are kept per agent text for the run, so an agent seen before costs one
// look-up.

#include <memory>
#include <string_view>

#include "mergemonitor/aggregators/browser_rules.h"
#include "mergemonitor/aggregators/indexed_aggregator.h"

namespace orv::agg {

struct BrowserExtra {
  FixedText<40> short_name;
  char flags[5];  // frames, VBScript, JavaScript, Java applets, ActiveX
  char type;
};

class TfrmBrowser final : public IndexedAggregator<BrowserExtra> {
 public:
  TfrmBrowser(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // kDetect: the browser of the line's agent into the line (BrowserName and Browser), unless
  // PrepareLine found it already; kAddLine: AddLine.
  Status Take(Call call, TMyInfo& line) override;
  // At the steps' places on the engine's thread when the visits count in the later stage: the
  // detection (a line PrepareLine did not see) and the stored keys of the visit's day.
  void Hold(Call call, TMyInfo& line) override;
  // A line the aggregators will count, before it is counted, lines in file order on one thread
  // (the thread that prepares the lines): the detection, so that the engine's thread need not
  // read the agent. The agent cache is then that thread's alone.
  void PrepareLine(TMyInfo& line) { Recognise(line); }
  // A line that opens a visit, counted under the browser its detection found.
  Status AddLine(TMyInfo& line) override;
  // Recognises the agent (see browser_rules.h); "msnbot" or "Girabot" before the agent's first
  // "(" makes it a spider.
  const BrowserInfo& IdentifyBrowser(std::string_view agent);

 protected:
  std::span<const std::string_view> OnAppendFields() const override;
  void NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                  std::span<FlushValue> always, std::array<std::string, 4>& scratch) const override;

 private:
  struct Cached {
    FixedText<60> browser;
    BrowserExtra extra;
  };
  const Cached& Recognised(std::string_view agent);
  // The detection of a line, once: the browser of its agent into BrowserName and Browser.
  void Recognise(TMyInfo& line);

  KeyTable<Cached> agents_;
  BrowserInfo info_;
  const Cached* current_ = nullptr;
  std::string current_agent_;  // the agent `current_` was found for
};

}  // namespace orv::agg
