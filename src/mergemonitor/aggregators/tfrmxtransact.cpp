/*
 * Copies each transaction line into a fixed-size record and appends the records to the table at
 * the flush, without summing or merging them. Take passes on only kAddTransaction, and AddLine
 * fills the record, asking the referrer statistic for an index when the line has none. BindPeers
 * must therefore run before the lines. The records stay in a vector, which keeps line order until
 * FlushToTable empties it.
 */
#include "mergemonitor/aggregators/tfrmxtransact.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmxTransact::TfrmxTransact(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx) {}

std::unique_ptr<Aggregator> TfrmxTransact::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmxTransact>(def, ctx);
}

Status TfrmxTransact::BindPeers(AggregatorSet& set) {
  referer_ = set.Get<TfrmReferer>(AggId::kReferer);
  return Status::Ok();
}

Status TfrmxTransact::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddTransaction) return AddLine(line);
  return Status::Ok();
}

Status TfrmxTransact::AddLine(TMyInfo& line) {
  // The trimmed text serves the blank test and the comparisons below; the record stores the type
  // as the line has it.
  const std::string_view type = ascii::Trim(line.TransType.view());
  if (type.empty()) return Status::Ok();
  // Value-initialised, so the counters that the type does not select stay 0.
  Record r{};
  r.when = line.DDateTimeShifted;
  r.source.Set(line.CampaignSource.view());
  r.campaign.Set(line.Campaign.view());
  r.trans_type.Set(line.TransType.view());
  r.prod_cat.Set(line.ProdCat.view());
  r.product.Set(line.Product.view());
  r.action.Set(line.Action.view());
  r.id.Set(line.TransID.view());
  r.ip.Set(ascii::Trim(line.IP.view()));
  r.keys_index.Set(line.KeysIndex.view());
  // The line's own index wins over a lookup by its referrer; with neither, ref_index stays empty.
  if (!ascii::Trim(line.RefIndex.view()).empty()) {
    r.ref_index.Set(line.RefIndex.view());
  } else if (referer_ != nullptr) {
    r.ref_index.Set(referer_->FindReferrerIndex(line, line.Referer));
  }
  r.aff_id.Set(line.AffID.view());
  // At most one counter becomes 1. A type outside these four, such as "refund", is still recorded
  // with its cost and revenue, but with all four counters at 0.
  if (type == "order")
    r.orders = 1;
  else if (type == "ppc")
    r.clicks = 1;
  else if (type == "optin")
    r.optins = 1;
  else if (type == "trial")
    r.trials = 1;
  r.aff_percent = line.AffPercent;
  r.quantity = line.Quantity;
  r.cost = line.Cost;
  r.revenue = line.Revenue;
  records_.push_back(r);
  return Status::Ok();
}

Status TfrmxTransact::FlushToTable() {
  if (records_.empty()) return Status::Ok();
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.sums = {"CLICKS", "TRIALS", "OPTINS", "ORDERS", "COST", "REVENUE", "AFFPERC"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kInteger,
                    SumKind::kMoney,   SumKind::kMoney,   SumKind::kFloat};
  spec.on_append = {"SOURCE", "CAMPAIGN", "TRANSTYPE", "PRODCAT",  "PRODUCT", "ACTION",
                    "ID",     "IP",       "KEYSINDEX", "REFINDEX", "AFFID",   "QUANTITY"};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const Record& r : records_) {
    const FlushValue keys[] = {FlushValue::Real(r.when)};
    const FlushValue sums[] = {FlushValue::Int(r.clicks),      FlushValue::Int(r.trials),
                               FlushValue::Int(r.optins),      FlushValue::Int(r.orders),
                               FlushValue::Int(r.cost),        FlushValue::Int(r.revenue),
                               FlushValue::Real(r.aff_percent)};
    // The values are matched to the names in spec.on_append by position, so both lists must change
    // together.
    const FlushValue on_append[] = {
        FlushValue::Text(r.source.view()),     FlushValue::Text(r.campaign.view()),
        FlushValue::Text(r.trans_type.view()), FlushValue::Text(r.prod_cat.view()),
        FlushValue::Text(r.product.view()),    FlushValue::Text(r.action.view()),
        FlushValue::Text(r.id.view()),         FlushValue::Text(r.ip.view()),
        FlushValue::Text(r.keys_index.view()), FlushValue::Text(r.ref_index.view()),
        FlushValue::Text(r.aff_id.view()),     FlushValue::Int(r.quantity)};
    // Append, not Write as in the summing statistics: two records with the same time must stay two
    // rows.
    ORV_RETURN_IF_ERROR(writer->Append(keys, sums, on_append, {}));
  }
  records_.clear();
  return Status::Ok();
}

}  // namespace orv::agg
