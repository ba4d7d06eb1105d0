#include "mergemonitor/aggregators/tfrmcomplete.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/background_writer.h"
#include "mergemonitor/aggregators/in_run_transaction.h"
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

// The exit page cleared on the stored record of a second handed to the writer, as ClearExitPage
// lowers a node's: by 1, not below 0.
const std::string kClearEarlyExit =
    "UPDATE \"Complete\" SET \"EXITPAGE\" = \"EXITPAGE\" - 1 WHERE rowid = (SELECT rowid FROM "
    "\"Complete\" WHERE \"DDATETIME\" = ?1 ORDER BY rowid LIMIT 1) AND \"EXITPAGE\" > 0";
// Each max() alone, so that SQLite reads it from the end of the tag or the table.
const std::string kStoredLast = "SELECT max(\"DDATETIME\") FROM \"Complete\"";
const std::string kLastRecord = "SELECT max(rowid) FROM \"Complete\"";
const std::string kTakeBackEarly = "DELETE FROM \"Complete\" WHERE rowid > ?1";
// The records written early, in record order, with every value a node holds (the columns
// FillDerived and WriteNode derive from them are left out).
const std::string kReadBackEarly =
    "SELECT \"DDATETIME\", \"DDATE\", \"DYEAR\", \"DMONTH\", \"DWEEKNO\", \"DHOUR\", \"DTIME\", "
    "\"STATUSCODE\", \"HITS\", \"PAGEVIEWS\", \"CLIENTS\", \"NKB\", \"MYINDEX\", \"REFINDEX\", "
    "\"PLATFORNDX\", \"BROWSERNDX\", \"AUTHINDEX\", \"IP\", \"FILETYPE\", \"CACHED\", "
    "\"EXITPAGE\", \"SRCENNDX\" FROM \"Complete\" WHERE rowid > ?1 ORDER BY rowid";
// Folders an earlier writer of this log made beside the statistics file for a file of its own.
constexpr std::string_view kLeftoverFolder = ".complete-";

constexpr std::int64_t kMaxTimeSpent = 20;
constexpr std::size_t kClearsPerPost = 1024;
constexpr std::size_t kRecordsPerAppend = 64;

// A run killed while an earlier writer wrote into a file of its own left that file's folder; one
// merge of a profile runs at a time, so every such folder is a leftover.
void RemoveLeftoverFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& path = entry.path();
    if (path.filename().string().starts_with(kLeftoverFolder) && entry.is_directory(ec))
      std::filesystem::remove_all(path, ec);
  }
}

}  // namespace

// The writer thread's own until it ends: the flush writer and the statements, which it runs
// holding the run's connection. `clears` (the seconds whose exit page was cleared after they were
// handed, in order) is the line thread's.
struct TfrmComplete::EarlyWrite {
  std::int64_t last_stored_record = 0;  // the largest record number before the first early one
  std::optional<FlushWriter> writer;
  sqlite::Statement clear_exit, take_back, read_back;
  std::vector<double> clears;
  std::size_t clears_posted = 0;
  std::size_t clears_done = 0;  // the writer's: of `clears`, those its records took
  // The seconds of arrival_ (from the first) whose records are written: their nodes are no
  // longer read by the writer. Stored by the writer thread after each run it wrote.
  std::atomic<std::size_t> written{0};
  bool ended = false;       // the save ended the thread
  BackgroundWriter thread;  // last: ends before the writer and the statements go
};

TfrmComplete::TfrmComplete(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

TfrmComplete::~TfrmComplete() { EndEarlyWrite(); }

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
  // A few records of the same day and status bind few values each: the statement's own cost at
  // each run is the larger share, so runs of many records (prepared on the writer thread).
  spec.batch_rows = kRecordsPerAppend;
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
  if (line.DDateTime <= handed_max_) ORV_RETURN_IF_ERROR(StopEarlyWrite());
  Node* node = last_node_;
  if (node == nullptr || line.DDateTime != last_date_time_) {
    const double dt_value = line.DDateTime;
    std::size_t place = 0;
    if (ascending_ && (arrival_.empty() || dt_value > arrival_.back())) {
      node = NewArrivalNode(dt_value, arrival_.size());
      ORV_RETURN_IF_ERROR(HandOffOldSeconds(dt_value));
    } else if (ascending_ && (node = FindOrderedNode(dt_value)) != nullptr) {
      // an earlier second seen before
    } else if (ascending_ && (place = LatePlace(dt_value)) < arrival_.size()) {
      node = NewArrivalNode(dt_value, place);  // a new second a little out of order
    } else {
      if (early_) ORV_RETURN_IF_ERROR(StopEarlyWrite());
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
  return WriteFilled(writer, date_time, n, FlushWriter::kEveryValue);
}

void TfrmComplete::RecordValues(double date_time, const Node& n, Record* v) {
  const std::string_view date = n.date.view();
  const std::string_view dom = date.size() >= 8 ? date.substr(6, 2) : std::string_view();
  *v = {{
      FlushValue::Real(date_time),
      FlushValue::Int(n.hits),
      FlushValue::Int(n.page_views),
      FlushValue::Int(n.clients),
      FlushValue::Int(n.bytes),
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
  }};
}

Status TfrmComplete::WriteFilled(FlushWriter& writer, double date_time, const Node& n,
                                 std::uint64_t changed) {
  Record v;
  RecordValues(date_time, n, &v);
  const std::span<const FlushValue> all(v);
  return writer.WriteInRun(all.first(1), all.subspan(1, 4), all.subspan(5), changed);
}

// Marks, for each second of a run handed to the writer, the values that may differ from those of
// the second a statement before it in the run (the writer binds only those); the run's first
// statement binds every value.
void TfrmComplete::MarkChangedValues(std::vector<HandedSecond>& seconds) {
  constexpr std::size_t kApart = kRecordsPerAppend;
  if (seconds.size() <= kApart) return;
  std::vector<Record> ring(kApart);
  Record now;
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    RecordValues(seconds[k].date_time, *seconds[k].node, &now);
    Record& before = ring[k % kApart];
    if (k >= kApart) {
      std::uint64_t changed = 0;
      for (std::size_t c = 0; c < now.size(); ++c)
        if (!SameGiven(now[c], before[c])) changed |= std::uint64_t{1} << c;
      seconds[k].changed = changed;
    }
    before = now;
  }
}

Status TfrmComplete::FlushToTable() {
  if (ctx_.settings->interactive) {
    ClearTree();
    return Status::Ok();
  }
  if (Status ended = EndLineWrites(); !ended.ok()) {
    ClearTree();
    return ended;
  }
  std::size_t first = 0;  // of arrival_, the first second the save writes
  std::optional<FlushWriter> writer;
  if (early_) {
    // The writer's records are in Complete: the seconds not handed follow them, with its writer.
    first = handed_;
    writer.emplace(std::move(*early_->writer));
  } else {
    stored_last_.writer.reset();
    auto prepared = FlushWriter::Prepare(*ctx_.stats, Spec(false));
    if (!prepared.ok()) return prepared.status();
    writer.emplace(std::move(*prepared));
  }
  if (ascending_) {
    for (std::size_t i = first; i < arrival_.size(); ++i)
      ORV_RETURN_IF_ERROR(WriteNode(*writer, arrival_[i], ArrivalNode(i)));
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

TfrmComplete::Node* TfrmComplete::NewArrivalNode(double date_time, std::size_t place) {
  const std::uint32_t k = nodes_made_++;
  if (k % kBlockSeconds == 0) {
    arrival_blocks_.push_back(spare_block_ ? std::move(spare_block_)
                                           : std::make_unique<Node[]>(kBlockSeconds));
  }
  if (place == arrival_.size()) {
    arrival_.push_back(date_time);
    arrival_nodes_.push_back(k);
  } else {
    arrival_.insert(arrival_.begin() + static_cast<std::ptrdiff_t>(place), date_time);
    arrival_nodes_.insert(arrival_nodes_.begin() + static_cast<std::ptrdiff_t>(place), k);
  }
  Node& n = NodeNumber(k);
  n = Node{};
  return &n;
}

std::size_t TfrmComplete::LatePlace(double date_time) const noexcept {
  if (!(date_time > handed_max_)) return arrival_.size();
  const auto place = static_cast<std::size_t>(
      std::lower_bound(arrival_.begin(), arrival_.end(), date_time) - arrival_.begin());
  return place >= handed_ && place + kLatePlaces >= arrival_.size() ? place : arrival_.size();
}

std::size_t TfrmComplete::OrderedPlace(double date_time) const noexcept {
  const auto it = std::lower_bound(arrival_.begin(), arrival_.end(), date_time);
  return it != arrival_.end() && *it == date_time ? static_cast<std::size_t>(it - arrival_.begin())
                                                  : arrival_.size();
}

// Only for the seconds in memory (those not dropped).
TfrmComplete::Node* TfrmComplete::FindOrderedNode(double date_time) {
  const std::size_t i = OrderedPlace(date_time);
  return i < arrival_.size() ? &ArrivalNode(i) : nullptr;
}

void TfrmComplete::LeaveArrivalOrder() {
  for (std::size_t i = 0; i < arrival_.size(); ++i) {
    KeyBuilder kb;
    kb.AddNumber(arrival_[i]);
    nodes_.FindOrInsert(kb.view()) = ArrivalNode(i);
  }
  ClearArrival();
  ascending_ = false;
}

void TfrmComplete::ClearArrival() {
  arrival_.clear();
  arrival_.shrink_to_fit();
  arrival_nodes_.clear();
  arrival_nodes_.shrink_to_fit();
  nodes_made_ = 0;
  arrival_blocks_.clear();
  arrival_blocks_.shrink_to_fit();
  spare_block_.reset();
  dropped_blocks_ = 0;
}

void TfrmComplete::ClearTree() {
  EndEarlyWrite();
  early_off_ = false;
  ForgetStoredLast();  // the save or the rollback changes it
  nodes_.Clear();
  last_node_ = nullptr;
  last_date_time_ = 0;
  ClearArrival();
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
  if (!(*(first + static_cast<std::ptrdiff_t>(run) - 1) < cut)) return Status::Ok();
  if (!early_) {
    ORV_RETURN_IF_ERROR(StartEarlyWrite());
    if (early_off_) return Status::Ok();
  }
  EarlyWrite* e = early_.get();
  ORV_RETURN_IF_ERROR(e->thread.failure());
  DropWrittenSeconds();
  const auto end =
      std::lower_bound(first + static_cast<std::ptrdiff_t>(run), arrival_.end() - 1, cut);
  std::vector<HandedSecond> seconds;
  seconds.reserve(static_cast<std::size_t>(end - first));
  // The derived texts, and which values differ from the record a statement before, are found
  // here, on the line thread, and not on the writer's, which is the busier of the two.
  for (std::size_t i = handed_; i < static_cast<std::size_t>(end - arrival_.begin()); ++i) {
    FillDerived(arrival_[i], ArrivalNode(i));
    seconds.push_back({arrival_[i], &ArrivalNode(i), FlushWriter::kEveryValue});
  }
  MarkChangedValues(seconds);
  handed_ += seconds.size();
  handed_max_ = seconds.back().date_time;
  PostClears();
  e->thread.Post(
      [this, e, seconds = std::move(seconds)]() -> Status { return WriteEarly(*e, seconds); });
  return Status::Ok();
}

// On the writer's thread: the seconds' records appended to Complete, the connection held for each
// statement's run of records, and none left queued (an exit page cleared after them finds its
// record).
Status TfrmComplete::WriteEarly(EarlyWrite& e, const std::vector<HandedSecond>& seconds) {
  xbase::Database& db = *ctx_.stats;
  // The connection is held, and the run's transaction checked, once for an append's records.
  for (std::size_t first = 0; first < seconds.size(); first += kRecordsPerAppend) {
    const std::size_t end = std::min(seconds.size(), first + kRecordsPerAppend);
    ORV_RETURN_IF_ERROR(InRunTransaction(db, [&] {
      Status s;
      for (std::size_t i = first; i < end && s.ok(); ++i)
        s = WriteFilled(*e.writer, seconds[i].date_time, *seconds[i].node, seconds[i].changed);
      return s;
    }));
  }
  ORV_RETURN_IF_ERROR(InRunTransaction(db, [&] { return e.writer->Finish(); }));
  e.written.fetch_add(seconds.size(), std::memory_order_release);
  early_records_.fetch_add(static_cast<std::int64_t>(seconds.size()), std::memory_order_relaxed);
  return Status::Ok();
}

// On the line thread: the blocks whose seconds the writer wrote are freed (the last one kept for
// the next block). A take-back reads them back (ReadBackEarly).
void TfrmComplete::DropWrittenSeconds() {
  const std::size_t written = early_->written.load(std::memory_order_acquire);
  // The first node not written: nodes are made in time order but for the few seconds that came a
  // little late, which may lie before older nodes.
  std::uint32_t first_unwritten = nodes_made_;
  for (std::size_t i = written; i < arrival_nodes_.size(); ++i)
    first_unwritten = std::min(first_unwritten, arrival_nodes_[i]);
  while ((dropped_blocks_ + 1) * kBlockSeconds <= first_unwritten) {
    spare_block_ = std::move(arrival_blocks_[dropped_blocks_++]);
    seconds_dropped_ += kBlockSeconds;
  }
}

// On the writer's thread, while the line thread waits for the take-back: the records written
// early, in record order, made nodes again (the i-th record is the i-th second of arrival_), with
// the exit pages cleared on them so far.
Status TfrmComplete::ReadBackEarly(EarlyWrite& e) {
  sqlite::Statement& st = e.read_back;
  const auto reset = st.ResetAtEnd();
  if (!st.PutInt(1, e.last_stored_record))
    return Status::Io("reading back the records of Complete written early: " + st.ErrorMessage());
  const std::size_t written = e.written.load(std::memory_order_relaxed);
  std::size_t i = 0;
  for (;;) {
    auto row = st.Step();
    if (!row.ok()) return row.status();
    if (!*row) break;
    if (i >= written || st.Real(0) != arrival_[i])
      return Status::Io("reading back the records of Complete written early: record " +
                        std::to_string(e.last_stored_record + static_cast<std::int64_t>(i) + 1) +
                        " is not the second handed to the writer");
    Node& n = ArrivalNode(i++);
    n = Node{};
    n.date.Set(st.Text(1));
    n.year.Set(st.Text(2));
    n.month.Set(st.Text(3));
    n.week = static_cast<std::int32_t>(st.Int(4));
    n.hour.Set(st.Text(5));
    n.time.Set(st.Text(6));
    n.status = static_cast<std::int32_t>(st.Int(7));
    n.hits = st.Int(8);
    n.page_views = st.Int(9);
    n.clients = st.Int(10);
    n.bytes = st.Int(11);
    n.my_index.Set(st.Text(12));
    n.ref_index.Set(st.Text(13));
    n.platform_index.Set(st.Text(14));
    n.browser_index.Set(st.Text(15));
    n.auth_index.Set(st.Text(16));
    n.client.Set(st.Text(17));
    n.file_type.Set(st.Text(18));
    n.cached.Set(st.Text(19));
    n.exit_page = static_cast<std::int32_t>(st.Int(20));
    n.src_en_index.Set(st.Text(21));
  }
  if (i != written)
    return Status::Io("reading back the records of Complete written early: " + std::to_string(i) +
                      " records for " + std::to_string(written) + " seconds written");
  return Status::Ok();
}

Status TfrmComplete::StartEarlyWrite() {
  const RunSettings& settings = *ctx_.settings;
  early_off_ = true;
  if (!settings.complete_early_write || settings.complete_hold_minutes < 0 || !ascending_ ||
      arrival_.empty() || !stored_last_.known)
    return Status::Ok();
  if (!stored_last_.status.ok()) return stored_last_.status;
  if (!stored_last_.writer) return Status::Ok();
  // Only records that go after every stored one: then they are all appends, in the order and
  // with the numbers the save alone gives them, and can be taken back by number.
  if (!(arrival_.front() > stored_last_.date_time)) return Status::Ok();
  auto e = std::make_unique<EarlyWrite>();
  e->last_stored_record = stored_last_.record;
  e->writer.emplace(std::move(*stored_last_.writer));
  stored_last_.writer.reset();
  e->clear_exit = std::move(stored_last_.clear_exit);
  e->take_back = std::move(stored_last_.take_back);
  e->read_back = std::move(stored_last_.read_back);
  early_ = std::move(e);
  early_off_ = false;
  return Status::Ok();
}

void TfrmComplete::BeforeLines() {
  if (ctx_.settings->interactive || stored_last_.known) return;
  RemoveLeftoverFolders(ctx_.stats->folder());
  if (!ctx_.settings->complete_early_write || ctx_.settings->complete_hold_minutes < 0) return;
  ReadStoredLast();
}

void TfrmComplete::ReadStoredLast() {
  StoredLast& last = stored_last_;
  last.known = true;
  QueryRow row;
  auto found = QueryFirstRow(*ctx_.stats, kStoredLast, {}, &row);
  if (found.ok()) last.date_time = *found ? row.numbers[0] : 0;  // none: 0, below every second
  if (found.ok()) found = QueryFirstRow(*ctx_.stats, kLastRecord, {}, &row);
  if (found.ok()) last.record = *found ? row.ints[0] : 0;
  if (!found.ok()) {
    last.status = found.status();
    return;
  }
  if (!ctx_.stats->options().serialized) return;  // the writer thread cannot share the connection
  auto writer = FlushWriter::Prepare(*ctx_.stats, Spec(false));
  if (!writer.ok()) {
    last.status = writer.status();
    return;
  }
  auto clear_exit = ctx_.stats->PrepareOwn(kClearEarlyExit);
  auto take_back = ctx_.stats->PrepareOwn(kTakeBackEarly);
  auto read_back = ctx_.stats->PrepareOwn(kReadBackEarly);
  for (const auto* prepared : {&clear_exit, &take_back, &read_back}) {
    if (!prepared->ok()) {
      last.status = prepared->status();
      return;
    }
  }
  last.writer.emplace(std::move(*writer));
  last.clear_exit = std::move(*clear_exit);
  last.take_back = std::move(*take_back);
  last.read_back = std::move(*read_back);
}

void TfrmComplete::ForgetStoredLast() {
  stored_last_.writer.reset();
  stored_last_.clear_exit = sqlite::Statement();
  stored_last_.take_back = sqlite::Statement();
  stored_last_.read_back = sqlite::Statement();
  stored_last_.known = false;
  stored_last_.status = Status::Ok();
  stored_last_.date_time = 0;
  stored_last_.record = 0;
}

// Hands the exit pages cleared since the last post to the writer (each after its second's write,
// which was posted before).
void TfrmComplete::PostClears() {
  EarlyWrite* e = early_.get();
  if (e == nullptr || e->clears_posted == e->clears.size()) return;
  std::vector<double> clears(e->clears.begin() + static_cast<std::ptrdiff_t>(e->clears_posted),
                             e->clears.end());
  e->clears_posted = e->clears.size();
  e->thread.Post([this, e, clears = std::move(clears)]() -> Status {
    for (const double date_time : clears) {
      ORV_RETURN_IF_ERROR(InRunTransaction(*ctx_.stats, [e, date_time] {
        const auto reset = e->clear_exit.ResetAtEnd();
        if (!e->clear_exit.PutReal(1, date_time) || !e->clear_exit.StepDone())
          return Status::Io("clearing an exit page of Complete: " + e->clear_exit.ErrorMessage());
        ++e->clears_done;
        return Status::Ok();
      }));
    }
    return Status::Ok();
  });
}

// At the save, on the engine's thread: the writer writes what was handed to it and ends.
Status TfrmComplete::EndLineWrites() {
  if (!early_ || early_->ended) return Status::Ok();
  PostClears();
  early_->ended = true;
  return early_->thread.Finish();
}

// A handed second came again (or a second out of order): the records the writer appended are
// read back into their nodes (with the exit pages cleared on them) and taken back by number, the
// clears it did not take go to the nodes, and the save writes everything as it would have. The
// writer's tasks not yet started are dropped: their records and clears were never written.
Status TfrmComplete::StopEarlyWrite() {
  if (!early_) return Status::Ok();
  EarlyWrite* e = early_.get();
  // The dropped blocks are made again for the records read back.
  for (std::size_t b = 0; b < dropped_blocks_; ++b)
    arrival_blocks_[b] = std::make_unique<Node[]>(kBlockSeconds);
  dropped_blocks_ = 0;
  spare_block_.reset();
  const Status taken_back = e->thread.FinishWith([this, e]() -> Status {
    return InRunTransaction(*ctx_.stats, [this, e] {
      ORV_RETURN_IF_ERROR(ReadBackEarly(*e));
      return TakeBackEarlyRecords(e->take_back, e->last_stored_record, "Complete");
    });
  });
  const std::vector<double> clears = std::move(e->clears);
  const std::size_t clears_done = e->clears_done;
  EndEarlyWrite();
  early_off_ = true;
  ORV_RETURN_IF_ERROR(taken_back);
  for (std::size_t i = clears_done; i < clears.size(); ++i) {
    Node* n = FindOrderedNode(clears[i]);
    if (n != nullptr && n->exit_page > 0) --n->exit_page;
  }
  return Status::Ok();
}

void TfrmComplete::EndEarlyWrite() {
  early_.reset();
  handed_ = 0;
  handed_max_ = kNoneHanded;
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
    // The node is the writer's (or dropped): its stored record takes the clear, after its write.
    if (OrderedPlace(date_time) == arrival_.size()) return Status::Ok();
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
