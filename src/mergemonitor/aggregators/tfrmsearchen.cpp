/*
 * Counts visits under a key of day and ClientLabel, and classes each new key as paid or organic.
 * AddLine finds or creates the node, adds the line's counts and hands the node's index back in the
 * line's SrcEnNdx. SetPayType can later change the class of a node still in memory, reaching it
 * through the label the client tracker holds. NodeValues supplies the country and pay type for the
 * flush.
 */
#include "mergemonitor/aggregators/tfrmsearchen.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {
// NodeValues fills its values by position in this list, so a change of order here needs the same
// change there.
constexpr std::string_view kOnAppend[] = {"COUNTRYCOD", "PAYTYPE"};

// A campaign parameter "source" among the parameters of a query (names without regard to case).
bool HasSourceParameter(std::string_view query) noexcept {
  // An empty query or one ending in "&" gives an empty last part, which has no "=" and is passed
  // over. In "a=1&Source=x" the second part starts at 4 and matches by its name; "source" without
  // "=" does not count, while "source=" does.
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view part = query.substr(pos, amp - pos);
    if (const std::size_t eq = part.find('=');
        eq != std::string_view::npos && ascii::EqualsIgnoreCase(part.substr(0, eq), "source"))
      return true;
    pos = amp + 1;
  }
  return false;
}
}  // namespace

std::unique_ptr<Aggregator> TfrmSearchEn::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmSearchEn>(def, ctx);
}

Status TfrmSearchEn::BindPeers(AggregatorSet& set) {
  tracker_ = set.Get<TfrmIPClients>(AggId::kIPClients);
  return Status::Ok();
}

Status TfrmSearchEn::AddLine(TMyInfo& line) {
  const DayText day(line.DDateOnly);
  const std::string_view source = line.ClientLabel.view();
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(source, def_.keys[1].width);
  const std::string_view texts[] = {day.view(), source};
  bool inserted = false;
  auto node = FindOrCreate(kb.view(), texts, &inserted);
  if (!node.ok()) return node.status();
  Node& n = **node;
  // Country and pay type come from the line that creates the node; later lines of the same day and
  // source only add to the sums.
  if (inserted) {
    n.extra.country.Set(line.DomainSuffix.view());
    // Paid: a PPC source, or a "source" campaign parameter of the landing page's own query (the
    // referrer's parameters, such as a search engine's "source=web", never make it paid).
    const bool paid = source.substr(0, 3) == "PPC" || HasSourceParameter(line.OwnQuery());
    n.extra.pay_type.Set(paid ? "Paid" : "Organic");
  }
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  line.SrcEnNdx.assign(n.index.view());
  return Status::Ok();
}

void TfrmSearchEn::SetPayType(const TMyInfo& line, std::string_view pay_type) {
  // Without BindPeers there is no tracker, and the pay type stays as AddLine set it.
  if (tracker_ == nullptr) return;
  const std::string_view label = tracker_->GetVisitId(line.IP.view());
  if (label.empty()) return;
  KeyBuilder kb;
  // The key has to be built as in AddLine, with the same order and widths, or the node is not
  // found.
  kb.Add(DayText(line.DDateOnly), def_.keys[0].width).Add(label, def_.keys[1].width);
  if (Node* n = nodes_.Find(kb.view())) n->extra.pay_type.Set(pay_type);
}

std::span<const std::string_view> TfrmSearchEn::OnAppendFields() const { return kOnAppend; }

void TfrmSearchEn::NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                              std::span<FlushValue> always,
                              std::array<std::string, 4>& scratch) const {
  (void)key, (void)always, (void)scratch;
  on_append[0] = FlushValue::Text(n.extra.country.view());
  on_append[1] = FlushValue::Text(n.extra.pay_type.view());
}

}  // namespace orv::agg
