#include "mergemonitor/aggregators/tfrmcomplete.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/background_writer.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/database.h"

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

// The exit page cleared on the early record of a second handed to the writer, as ClearExitPage
// lowers a node's: by 1, not below 0.
const std::string kClearEarlyExit =
    "UPDATE \"Complete\" SET \"EXITPAGE\" = \"EXITPAGE\" - 1 WHERE rowid = (SELECT rowid FROM "
    "\"Complete\" WHERE \"DDATETIME\" = ?1 ORDER BY rowid LIMIT 1) AND \"EXITPAGE\" > 0";
const std::string kStoredLast = "SELECT coalesce(max(\"DDATETIME\"), 0) FROM \"Complete\"";
constexpr std::string_view kEarlyAlias = "orv_early";
constexpr std::string_view kEarlyFile = "complete.tmp";

constexpr std::int64_t kMaxTimeSpent = 20;
constexpr std::size_t kClearsPerPost = 1024;

// The columns of Complete in `schema`, in order, each with its declared type and default (on a
// statement of its own: a cached one would keep the columns of a file attached before).
Result<std::vector<std::string>> CompleteColumns(xbase::Database& db, std::string_view schema) {
  auto st = db.PrepareOwn(
      "SELECT name, type, dflt_value FROM pragma_table_info('Complete', ?1) ORDER BY cid");
  if (!st.ok()) return st.status();
  if (!st->PutText(1, schema))
    return Status::Io("reading the columns of Complete: " + st->ErrorMessage());
  std::vector<std::string> columns;
  for (;;) {
    const Result<bool> row = st->Step();
    if (!row.ok()) return row.status();
    if (!*row) break;
    columns.push_back(std::string(st->Text(0)) + '\n' + std::string(st->Text(1)) + '\n' +
                      std::string(st->Text(2)));
  }
  return columns;
}

}  // namespace

// The writer thread's own until it ends: the early file's connection, the flush writer and the
// exit statement on it. `clears` (the seconds whose exit page was cleared after they were
// handed, in order) is the line thread's.
struct TfrmComplete::EarlyWrite {
  std::filesystem::path folder;  // a temporary folder beside the statistics file
  std::unique_ptr<xbase::Database> db;
  std::optional<FlushWriter> writer;
  sqlite::Statement clear_exit;
  std::vector<double> clears;
  std::size_t clears_posted = 0;
  BackgroundWriter thread;  // last: ends before the statements and the connection go
  ~EarlyWrite() {
    thread.Abandon();
    clear_exit = sqlite::Statement();
    writer.reset();
    db.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

TfrmComplete::TfrmComplete(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

TfrmComplete::~TfrmComplete() {
  EndEarlyWrite();
  DetachEarlyFile();
}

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
  n.year.SetWhole(line.DYear);
  n.month.Set(m);
  n.week = line.DWeekNo;
  n.hour.SetWhole(line.DHour);
  n.time.SetWhole(line.DTime);
  n.status = line.StatusCode;
  n.my_index.SetWhole(line.MyIndex);
  n.ref_index.SetWhole(line.RefIndex);
  n.platform_index.SetWhole(line.PlatforNDX);
  n.browser_index.SetWhole(line.BrowserNDX);
  n.auth_index.SetWhole(line.AuthIndex);
  n.client.Set(line.IP.view());
  n.src_en_index.SetWhole(line.SrcEnNdx);
  n.exit_page = line.ExitPage;
  n.file_type.SetWhole(line.FileType);
  n.cached.SetWhole(line.Cached);
}

Status TfrmComplete::AddLine(TMyInfo& line) {
  if (ctx_.settings->interactive) return AddLineDirect(line);
  if (line.DDateTime <= handed_max_) StopEarlyWrite();
  Node* node = last_node_;
  if (node == nullptr || line.DDateTime != last_date_time_) {
    const double dt_value = line.DDateTime;
    if (ascending_ && (arrival_.empty() || dt_value > arrival_.back().first)) {
      node = new (arrival_arena_.Allocate(sizeof(Node), alignof(Node))) Node{};
      arrival_.emplace_back(dt_value, node);
      ORV_RETURN_IF_ERROR(HandOffOldSeconds(dt_value));
    } else if (ascending_ && (node = FindOrderedNode(dt_value)) != nullptr) {
      // an earlier second seen before
    } else {
      if (early_) StopEarlyWrite();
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
  std::size_t first = 0;  // of arrival_, the first second the save writes
  if (early_ && !FinishEarlyFile()) StopEarlyWrite();
  if (early_) {
    // The writer's records go into Complete first, then the seconds not handed follow them.
    first = handed_;
    Status copied = CopyEarlyRecords();
    if (!copied.ok()) {
      ClearTree();
      return copied;
    }
  }
  auto writer = FlushWriter::Prepare(*ctx_.stats, Spec(false));
  if (!writer.ok()) return writer.status();
  if (ascending_) {
    for (auto it = arrival_.begin() + static_cast<std::ptrdiff_t>(first); it != arrival_.end();
         ++it)
      ORV_RETURN_IF_ERROR(WriteNode(*writer, it->first, *it->second));
  } else {
    for (auto* e : nodes_.SortedByNumber()) {
      const double date_time = NumberPart(KeyParts::At(e->key(), 0));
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
  EndEarlyWrite();
  early_off_ = false;
  stored_last_ = StoredLast{};  // the save or the rollback changes it
  nodes_.Clear();
  last_node_ = nullptr;
  last_date_time_ = 0;
  arrival_.clear();
  arrival_arena_.Clear();
  ascending_ = true;
}

Status TfrmComplete::HandOffOldSeconds(double newest) {
  if (early_off_) return Status::Ok();
  const RunSettings& settings = *ctx_.settings;
  const std::size_t run = std::max<std::size_t>(settings.complete_handoff_seconds, 1);
  // The newest second always stays; a run is handed once its last second is old enough.
  if (arrival_.size() < handed_ + run + 1) return Status::Ok();
  const double cut = newest - static_cast<double>(settings.complete_hold_minutes) / (24.0 * 60.0);
  const auto first = arrival_.begin() + static_cast<std::ptrdiff_t>(handed_);
  if (!((first + static_cast<std::ptrdiff_t>(run) - 1)->first < cut)) return Status::Ok();
  if (!early_) {
    ORV_RETURN_IF_ERROR(StartEarlyWrite());
    if (early_off_) return Status::Ok();
  }
  EarlyWrite* e = early_.get();
  if (!e->thread.failure().ok()) {
    StopEarlyWrite();  // the early file failed: the save writes every second
    return Status::Ok();
  }
  const auto end = std::lower_bound(first + static_cast<std::ptrdiff_t>(run), arrival_.end() - 1,
                                    cut, [](const auto& a, double v) { return a.first < v; });
  std::vector<std::pair<double, Node*>> seconds(first, end);
  handed_ += seconds.size();
  handed_max_ = seconds.back().first;
  PostClears();
  e->thread.Post(
      [this, e, seconds = std::move(seconds)]() -> Status { return WriteEarly(*e, seconds); });
  return Status::Ok();
}

// On the writer's thread: the seconds' records into the early file.
Status TfrmComplete::WriteEarly(EarlyWrite& e,
                                const std::vector<std::pair<double, Node*>>& seconds) {
  for (const auto& [date_time, node] : seconds)
    ORV_RETURN_IF_ERROR(WriteNode(*e.writer, date_time, *node));
  early_records_.fetch_add(static_cast<std::int64_t>(seconds.size()), std::memory_order_relaxed);
  return Status::Ok();
}

Status TfrmComplete::StartEarlyWrite() {
  const RunSettings& settings = *ctx_.settings;
  early_off_ = true;
  if (!settings.complete_early_write || settings.complete_hold_minutes < 0 || !ascending_ ||
      arrival_.empty())
    return Status::Ok();
  // Only records that go after every stored one: then they are all appends, in the order and
  // with the numbers the save alone gives them.
  const bool read_before = stored_last_.known;
  if (!read_before) ReadStoredLast();
  if (!stored_last_.status.ok()) return stored_last_.status;
  if (!(arrival_.front().first > stored_last_.date_time)) return Status::Ok();
  if (!read_before) DetachEarlyFile();  // a file the last transaction left attached
  auto e = std::make_unique<EarlyWrite>();
  // The early file is only a faster way to the same records: when it cannot be made, the save
  // writes them all.
  if (!OpenEarlyFile(*e).ok()) return Status::Ok();
  early_ = std::move(e);
  early_off_ = false;
  return Status::Ok();
}

void TfrmComplete::BeforeLines() {
  if (ctx_.settings->interactive || stored_last_.known) return;
  DetachEarlyFile();  // a file the last transaction left attached
  ReadStoredLast();
}

void TfrmComplete::ReadStoredLast() {
  QueryRow last;
  auto found = QueryFirstRow(*ctx_.stats, kStoredLast, {}, &last);
  stored_last_.known = true;
  stored_last_.status = found.status();
  // With no record the early file is never used.
  stored_last_.date_time =
      found.ok() && *found ? last.numbers[0] : std::numeric_limits<double>::infinity();
  // The statistics file's page size, whatever the file was made with: read here, on the thread
  // that owns the run's connection, not where the early file is opened.
  if (auto st = ctx_.stats->Query("PRAGMA main.page_size"); st.ok() && st->Step().value_or(false))
    stored_last_.page_size = static_cast<int>(st->Int(0));
}

Status TfrmComplete::OpenEarlyFile(EarlyWrite& e) const {
  // A run killed while its writer wrote left its folder behind; one merge of a profile runs at a
  // time, so every such folder but the one still attached here is a leftover.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ctx_.stats->folder(), ec)) {
    const std::filesystem::path& path = entry.path();
    if (path.filename().string().starts_with(".complete-") && path != attached_folder_ &&
        entry.is_directory(ec))
      std::filesystem::remove_all(path, ec);
  }
  std::string folder = (ctx_.stats->folder() / ".complete-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr)
    return Status::Io("cannot make a folder for the complete log in " +
                      ctx_.stats->folder().string());
  e.folder = folder;
  // The file is the writer's alone and is thrown away after the save: no journal, no syncs.
  xbase::DatabaseOptions options;
  options.vfs_name = ctx_.stats->options().vfs_name;
  options.early_write_out = false;  // never synced: its pages need not reach the disk at all
  options.new_file_page_size = stored_last_.page_size;
  auto db = xbase::Database::Open(e.folder, kEarlyFile, ctx_.stats->catalogue(), options);
  if (!db.ok()) return db.status();
  e.db = std::move(*db);
  ORV_RETURN_IF_ERROR(e.db->ExecuteNoValues("PRAGMA journal_mode=OFF"));
  ORV_RETURN_IF_ERROR(e.db->ExecuteNoValues("PRAGMA synchronous=OFF"));
  ORV_RETURN_IF_ERROR(e.db->EnsureTable("Complete"));
  ORV_RETURN_IF_ERROR(e.db->Begin());
  auto writer = FlushWriter::Prepare(*e.db, Spec(false));
  if (!writer.ok()) return writer.status();
  e.writer.emplace(std::move(*writer));
  auto clear_exit = e.db->PrepareOwn(kClearEarlyExit);
  if (!clear_exit.ok()) return clear_exit.status();
  e.clear_exit = std::move(*clear_exit);
  return Status::Ok();
}

// Hands the exit pages cleared since the last post to the writer (each after its second's write,
// which was posted before).
void TfrmComplete::PostClears() {
  EarlyWrite* e = early_.get();
  if (e == nullptr || e->clears_posted == e->clears.size()) return;
  std::vector<double> clears(e->clears.begin() + static_cast<std::ptrdiff_t>(e->clears_posted),
                             e->clears.end());
  e->clears_posted = e->clears.size();
  e->thread.Post([e, clears = std::move(clears)]() -> Status {
    for (const double date_time : clears) {
      const auto reset = e->clear_exit.ResetAtEnd();
      if (!e->clear_exit.PutReal(1, date_time) || !e->clear_exit.StepDone())
        return Status::Io("clearing an exit page of the early complete log: " +
                          e->clear_exit.ErrorMessage());
    }
    return Status::Ok();
  });
}

// At the save: the writer ends its file. False when it failed (then the save writes every second).
bool TfrmComplete::FinishEarlyFile() {
  EarlyWrite* e = early_.get();
  PostClears();
  e->thread.Post([e]() -> Status {
    ORV_RETURN_IF_ERROR(e->writer->Finish());
    return e->db->Commit();
  });
  if (!e->thread.Finish().ok()) return false;
  e->clear_exit = sqlite::Statement();
  e->writer.reset();
  e->db.reset();
  return true;
}

// The run's connection copies the early records into Complete, after every stored one. Into an
// empty Complete of the same columns the copy takes whole records and index entries as they are
// (SQLite's transfer of a table into an empty one, with their record numbers, which are 1.. as
// the save's own); otherwise record by record in record order, numbered after the stored ones.
Status TfrmComplete::CopyEarlyRecords() {
  EarlyWrite* e = early_.get();
  const std::string file = (e->folder / kEarlyFile).string();
  const FlushValue path[] = {FlushValue::Text(file)};
  ORV_RETURN_IF_ERROR(
      ExecBound(*ctx_.stats, "ATTACH DATABASE ?1 AS \"" + std::string(kEarlyAlias) + "\"", path));
  attached_folder_ = std::move(e->folder);
  e->folder.clear();
  auto stored = CompleteColumns(*ctx_.stats, "main");
  if (!stored.ok()) return stored.status();
  auto early = CompleteColumns(*ctx_.stats, kEarlyAlias);
  if (!early.ok()) return early.status();
  QueryRow any;
  auto has_records =
      QueryFirstRow(*ctx_.stats, "SELECT 1 FROM main.\"Complete\" LIMIT 1", {}, &any);
  if (!has_records.ok()) return has_records.status();
  const std::string from = std::string(kEarlyAlias) + ".\"Complete\"";
  if (*stored == *early && !*has_records)
    return ctx_.stats->ExecuteNoValues("INSERT INTO main.\"Complete\" SELECT * FROM " + from);
  std::string columns;
  for (const std::string& c : *early) {
    if (!columns.empty()) columns += ", ";
    columns += xbase::QuoteName(c.substr(0, c.find('\n')));
  }
  return ctx_.stats->ExecuteNoValues("INSERT INTO main.\"Complete\" (" + columns + ") SELECT " +
                                     columns + " FROM " + from + " ORDER BY rowid");
}

// A handed second came again (or a second out of order, or the early file failed): the early
// file is dropped, the clears it took go to the nodes, and the save writes everything as it
// would have.
void TfrmComplete::StopEarlyWrite() {
  if (!early_) return;
  early_->thread.Abandon();
  const std::vector<double> clears = std::move(early_->clears);
  EndEarlyWrite();
  early_off_ = true;
  for (const double date_time : clears) {
    Node* n = FindOrderedNode(date_time);
    if (n != nullptr && n->exit_page > 0) --n->exit_page;
  }
}

void TfrmComplete::EndEarlyWrite() {
  early_.reset();
  handed_ = 0;
  handed_max_ = kNoneHanded;
}

void TfrmComplete::AfterTransaction() { DetachEarlyFile(); }

void TfrmComplete::DetachEarlyFile() {
  if (attached_folder_.empty()) return;
  // Refused while a transaction still reads it; then the next try (or the connection's close) lets
  // it go, and the folder stays until then.
  if (!ctx_.stats->ExecuteNoValues("DETACH DATABASE \"" + std::string(kEarlyAlias) + "\"").ok())
    return;
  std::error_code ec;
  std::filesystem::remove_all(attached_folder_, ec);
  attached_folder_.clear();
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
  if (date_time <= handed_max_) {
    // The node is the writer's: its stored record takes the clear, after its write.
    n = FindOrderedNode(date_time);
    if (n == nullptr) return Status::Ok();
    early_->clears.push_back(date_time);
    if (early_->clears.size() - early_->clears_posted >= kClearsPerPost) PostClears();
    return Status::Ok();
  }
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
