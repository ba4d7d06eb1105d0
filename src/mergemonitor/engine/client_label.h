#pragma once
// The engine's own step of the per-line sequence that names the line's traffic source: a line
// without a label of its own (blank or "Unknown") gets the label its client's visit carries in
// the client statistics (the source the visit came from), else the profile's default "Unknown".
// A label the line already has (the search engine or campaign of its own referrer or query) is
// kept.

#include <string_view>

#include "base/ascii.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::merge {

inline constexpr std::string_view kDefaultClientLabel = "Unknown";

class ClientLabelStep final : public agg::LineHooks {
 public:
  // `clients` is the client statistics of the run (not owned; null: no visit labels).
  void Bind(const agg::TfrmIPClients* clients) noexcept { clients_ = clients; }

  void SetClientLabel(TMyInfo& line) override {
    const std::string_view own = ascii::Trim(line.ClientLabel.view());
    if (!own.empty() && own != kDefaultClientLabel) return;
    std::string_view label;
    if (clients_ != nullptr) label = ascii::Trim(clients_->GetVisitId(line.IP.view()));
    line.ClientLabel.assign(label.empty() ? kDefaultClientLabel : label);
  }

 private:
  const agg::TfrmIPClients* clients_ = nullptr;
};

}  // namespace orv::merge
