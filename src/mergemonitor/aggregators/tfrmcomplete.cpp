#include "mergemonitor/aggregators/tfrmcomplete.h"

#include <algorithm>
#include <new>
#include <string>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"

namespace orv::agg {

namespace {

const std::string kClearExit =
    "UPDATE \"Complete\" SET \"EXITPAGE\" = 0 WHERE rowid = (SELECT rowid FROM \"Complete\" "
    "WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 ORDER BY rowid LIMIT 1)";
const std::string kVisitOpened =
    "UPDATE \"Complete\" SET \"PAGEVWCNT\" = 1, \"TIMESPENT\" = 0 WHERE rowid = (SELECT rowid "
    "FROM \"Complete\" WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 ORDER BY rowid LIMIT 1)";
const std::string kVisitGrew =
    "UPDATE \"Complete\" SET \"PAGEVWCNT\" = coalesce(\"PAGEVWCNT\", 0) + 1, \"TIMESPENT\" = ?2 "
    "WHERE rowid = (SELECT rowid FROM \"Complete\" WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 "
    "ORDER BY rowid LIMIT 1)";

constexpr std::int64_t kMaxTimeSpent = 20;

}  // namespace

TfrmComplete::TfrmComplete(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmComplete::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmComplete>(def, ctx);
}

Status TfrmComplete::BindPeers(AggregatorSet& set) {
  ip_ = set.Get<TfrmIP>(AggId::kIP);
  return Status::Ok();
}

char TfrmComplete::DayOfWeekDigit(double date_time) noexcept {
  return static_cast<char>('0' + dt::IsoDayOfWeek(date_time));
}

FlushSpec TfrmComplete::Spec(bool direct) {
  FlushSpec spec;
  spec.batch_appends = !direct;  // tree mode: the node texts stay put until the flush ends
  spec.table = "Complete";
  spec.tag = "DDATETIME";
  spec.sums = {"HITS", "PAGEVIEWS", "CLIENTS", "NKB"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kFloat};
  spec.always = {"DDATE",      "DYEAR",      "DMONTH",     "DWEEKNO",  "DHOUR",
                 "DTIME",      "DYEARMONTH", "STATUSCODE", "MYINDEX",  "REFINDEX",
                 "PLATFORNDX", "BROWSERNDX", "AUTHINDEX",  "IP",       "FILETYPE",
                 "CACHED",     "DOW",        "DOM",        "EXITPAGE", "SRCENNDX"};
  return spec;
}

void TfrmComplete::CopyValues(Node& n, const TMyInfo& line) const {
  char date[8];
  const std::string_view y = line.DYear.view(), m = line.DMonth.view(), d = line.DDay.view();
  std::size_t len = 0;
  for (std::string_view part : {y, m, d})
    for (char c : part)
      if (len < sizeof date) date[len++] = c;
  n.date.Set(std::string_view(date, len));
  n.year.Set(y);
  n.month.Set(m);
  n.week = line.DWeekNo;
  n.hour.Set(line.DHour.view());
  n.time.Set(line.DTime.view());
  n.status = line.StatusCode;
  n.my_index.Set(line.MyIndex.view());
  n.ref_index.Set(line.RefIndex.view());
  n.platform_index.Set(line.PlatforNDX.view());
  n.browser_index.Set(line.BrowserNDX.view());
  n.auth_index.Set(line.AuthIndex.view());
  n.client.Set(line.IP.view());
  n.src_en_index.Set(line.SrcEnNdx.view());
  n.exit_page = line.ExitPage;
  n.file_type.Set(line.FileType.view());
  n.cached.Set(line.Cached.view());
}

Status TfrmComplete::AddLine(TMyInfo& line) {
  if (ctx_.settings->interactive) return AddLineDirect(line);
  Node* node = last_node_;
  if (node == nullptr || line.DDateTime != last_date_time_) {
    const double dt_value = line.DDateTime;
    if (ascending_ && (arrival_.empty() || dt_value > arrival_.back().first)) {
      node = new (arrival_arena_.Allocate(sizeof(Node), alignof(Node))) Node{};
      arrival_.emplace_back(dt_value, node);
    } else if (ascending_ && (node = FindOrderedNode(dt_value)) != nullptr) {
      // an earlier second seen before
    } else {
      if (ascending_) LeaveArrivalOrder();
      KeyBuilder kb;
      kb.AddNumber(dt_value);
      node = &nodes_.FindOrInsert(kb.view());
    }
    last_node_ = node;
    last_date_time_ = dt_value;
  }
  Node& n = *node;
  CopyValues(n, line);
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  return Status::Ok();
}

void TfrmComplete::FillDerived(double date_time, Node& n) {
  char year_month[6];
  std::size_t len = 0;
  for (std::string_view part : {n.year.view(), n.month.view()})
    for (char c : part)
      if (len < sizeof year_month) year_month[len++] = c;
  n.year_month.Set(std::string_view(year_month, len));
  const char dow = DayOfWeekDigit(date_time);
  n.dow.Set(std::string_view(&dow, 1));
}

Status TfrmComplete::WriteNode(FlushWriter& writer, double date_time, Node& n) {
  FillDerived(date_time, n);
  const std::string_view date = n.date.view();
  const std::string_view dom = date.size() >= 8 ? date.substr(6, 2) : std::string_view();
  const FlushValue keys[] = {FlushValue::Real(date_time)};
  const FlushValue sums[] = {FlushValue::Int(n.hits), FlushValue::Int(n.page_views),
                             FlushValue::Int(n.clients), FlushValue::Int(n.bytes)};
  const FlushValue always[] = {
      FlushValue::Text(date),
      FlushValue::Text(n.year.view()),
      FlushValue::Text(n.month.view()),
      FlushValue::Int(n.week),
      FlushValue::Text(n.hour.view()),
      FlushValue::Text(n.time.view()),
      FlushValue::Text(n.year_month.view()),
      FlushValue::Int(n.status),
      FlushValue::Text(n.my_index.view()),
      FlushValue::Text(n.ref_index.view()),
      FlushValue::Text(n.platform_index.view()),
      FlushValue::Text(n.browser_index.view()),
      FlushValue::Text(n.auth_index.view()),
      FlushValue::Text(n.client.view()),
      FlushValue::Text(n.file_type.view()),
      FlushValue::Text(n.cached.view()),
      FlushValue::Text(n.dow.view()),
      FlushValue::Text(dom),
      FlushValue::Int(n.exit_page),
      FlushValue::Text(n.src_en_index.view()),
  };
  return writer.Write(keys, sums, {}, always);
}

Status TfrmComplete::FlushToTable() {
  if (ctx_.settings->interactive) {
    ClearTree();
    return Status::Ok();
  }
  auto writer = FlushWriter::Prepare(*ctx_.stats, Spec(false));
  if (!writer.ok()) return writer.status();
  if (ascending_) {
    for (auto& [date_time, node] : arrival_)
      ORV_RETURN_IF_ERROR(WriteNode(*writer, date_time, *node));
  } else {
    for (auto* e : nodes_.SortedByNumber()) {
      const double date_time = NumberPart(KeyParts::At(e->key, 0));
      ORV_RETURN_IF_ERROR(WriteNode(*writer, date_time, e->rec));
    }
  }
  ORV_RETURN_IF_ERROR(writer->Finish());
  ClearTree();
  return Status::Ok();
}

TfrmComplete::Node* TfrmComplete::FindOrderedNode(double date_time) {
  auto it = std::lower_bound(arrival_.begin(), arrival_.end(), date_time,
                             [](const auto& a, double v) { return a.first < v; });
  return it != arrival_.end() && it->first == date_time ? it->second : nullptr;
}

void TfrmComplete::LeaveArrivalOrder() {
  for (const auto& [date_time, node] : arrival_) {
    KeyBuilder kb;
    kb.AddNumber(date_time);
    nodes_.FindOrInsert(kb.view()) = *node;
  }
  arrival_.clear();
  arrival_.shrink_to_fit();
  arrival_arena_.Clear();
  ascending_ = false;
}

void TfrmComplete::ClearTree() {
  nodes_.Clear();
  last_node_ = nullptr;
  last_date_time_ = 0;
  arrival_.clear();
  arrival_arena_.Clear();
  ascending_ = true;
}

Status TfrmComplete::AddLineDirect(TMyInfo& line) {
  if (!direct_) {
    auto w = FlushWriter::Prepare(*ctx_.stats, Spec(true));
    if (!w.ok()) return w.status();
    direct_.emplace(std::move(*w));
  }
  Node n{};
  CopyValues(n, line);
  n.hits = line.Hits;
  n.page_views = line.PageViews;
  n.clients = line.Clients;
  n.bytes = line.Bytes;
  ORV_RETURN_IF_ERROR(WriteNode(*direct_, line.DDateTime, n));
  if (line.PageViews <= 0 || ip_ == nullptr) return Status::Ok();
  const double visit_start = ip_->GetDateTime(line.IP.view(), line);
  if (visit_start == line.DDateTime) {
    const FlushValue v[] = {FlushValue::Real(line.DDateTime)};
    return ExecBound(*ctx_.stats, kVisitOpened, v);
  }
  std::int64_t minutes = WholeMinutesBetween(visit_start, line.DDateTime);
  if (minutes > kMaxTimeSpent) minutes = kMaxTimeSpent;
  const FlushValue v[] = {FlushValue::Real(visit_start), FlushValue::Int(minutes)};
  return ExecBound(*ctx_.stats, kVisitGrew, v);
}

Status TfrmComplete::ClearExitPage(double date_time) {
  if (ctx_.settings->interactive) {
    const FlushValue v[] = {FlushValue::Real(date_time)};
    return ExecBound(*ctx_.stats, kClearExit, v);
  }
  Node* n = nullptr;
  if (ascending_) {
    n = FindOrderedNode(date_time);
  } else {
    KeyBuilder kb;
    kb.AddNumber(date_time);
    n = nodes_.Find(kb.view());
  }
  if (n != nullptr && n->exit_page > 0) --n->exit_page;
  return Status::Ok();
}

}  // namespace orv::agg
