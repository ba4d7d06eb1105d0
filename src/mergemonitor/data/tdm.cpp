#include "mergemonitor/data/tdm.h"

#include <charconv>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "shared/datamain.h"

namespace orv::merge {

namespace {

struct SetSpec {
  std::string_view name;
  bool read_only;
};
// The table sets and read tables, in component order.
constexpr SetSpec kTables[] = {
    {"Global", false},    {"sSite", false},           {"Schedule", false},
    {"IPMaster", false},  {"profilesallowed", false}, {"sMain", false},
    {"IPCountry", false}, {"IPMasternew", true},      {"sengine", true},
};

}  // namespace

std::int64_t IpTextToNumber(std::string_view text) noexcept {
  text = ascii::Trim(text);
  if (text.size() > 30) text = text.substr(0, 30);
  std::int64_t parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && !text.empty(); ++i) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (part.empty() || !ascii::IsDigit(part.front())) return 0;
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (ec != std::errc() || ptr != part.data() + part.size()) return 0;
    parts[i] = v;
  }
  return parts[0] * 16777216 + parts[1] * 65536 + parts[2] * 256 + parts[3];
}

Status TDM::Open(const std::filesystem::path& base) {
  CloseAll();
  auto db = shared::OpenDatamain(base, options_);
  if (!db.ok()) return db.status();
  db_ = std::move(*db);
  base_ = base;
  return Status::Ok();
}

xbase::Table* TDM::table(std::string_view name) const noexcept {
  for (const auto& [n, t] : tables_)
    if (ascii::EqualsIgnoreCase(n, name)) return t.get();
  return nullptr;
}

Status TDM::OpenTables(std::string_view profile) {
  if (!db_) return Status::Invalid("Datamain is not open");
  Status first = ReopenAll();
  for (const SetSpec& spec : kTables) {
    if (table(spec.name) != nullptr) continue;
    xbase::TableOptions opts;
    opts.read_only = spec.read_only;
    auto t = xbase::Table::Open(*db_, spec.name, opts);
    if (!t.ok()) {
      if (first.ok()) first = t.status();
      continue;
    }
    if (spec.name == "sSite") (*t)->AddAfterAppend(shared::NewProfileHook(clock_));
    tables_.emplace_back(std::string(spec.name), std::move(*t));
  }
  xbase::Table* s = site();
  if (s == nullptr) return first;
  ORV_RETURN_IF_ERROR(s->SelectTag("DESCRIPT"));
  bool found = false;
  if (!profile.empty()) {
    auto r = s->Locate("DESCRIPT", profile, {.no_case = true, .partial = false});
    if (!r.ok()) return r.status();
    found = *r;
  }
  if (!found) ORV_RETURN_IF_ERROR(s->First());
  return first;
}

Status TDM::ReopenAll() {
  Status first;
  for (std::size_t i = tables_.size(); i-- > 0;) {
    auto& [name, t] = tables_[i];
    const xbase::TableOptions opts = t->options();
    t->Close().IgnoreOnPurpose();  // reopened at once; a failure shows on the open
    t.reset();
    auto again = xbase::Table::Open(*db_, name, opts);
    if (!again.ok()) {
      if (first.ok()) first = again.status();
      tables_.erase(tables_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (ascii::EqualsIgnoreCase(name, "sSite"))
      (*again)->AddAfterAppend(shared::NewProfileHook(clock_));
    t = std::move(*again);
  }
  return first;
}

Status TDM::ReopenShared(std::string_view name) {
  if (!db_) return Status::Invalid("Datamain is not open");
  for (auto it = tables_.begin(); it != tables_.end(); ++it) {
    if (!ascii::EqualsIgnoreCase(it->first, name)) continue;
    it->second->Close().IgnoreOnPurpose();  // reopened below
    tables_.erase(it);
    break;
  }
  auto t = xbase::Table::Open(*db_, name, {});
  if (!t.ok()) return t.status();
  tables_.emplace_back(std::string((*t)->name()), std::move(*t));
  return Status::Ok();
}

void TDM::CloseAll() {
  if (!locked_profile_.empty()) {
    ReleaseSiteLock(locked_profile_);
    locked_profile_.clear();
  }
  for (std::size_t i = tables_.size(); i-- > 0;) {
    tables_[i].second->Flush().IgnoreOnPurpose();  // the module is let go
    tables_[i].second->Close().IgnoreOnPurpose();  // as the flush above
  }
  tables_.clear();
  db_.reset();
}

std::string TDM::GetLogFolders() const {
  const xbase::Table* s = site();
  if (s == nullptr || !s->has_record()) return {};
  std::string memo = s->GetString("LOGINDIR");
  std::string out;
  for (std::size_t i = 0; i < memo.size(); ++i) {
    if (memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n') {
      out.push_back(';');
      ++i;
      continue;
    }
    out.push_back(memo[i]);
  }
  return out;
}

Result<xbase::Table*> TDM::GlobalRecord() {
  if (table("Global") == nullptr) {
    if (!db_) return Status::Invalid("Datamain is not open");
    auto t = xbase::Table::Open(*db_, "Global", {});
    if (!t.ok()) return t.status();
    tables_.emplace_back("Global", std::move(*t));
  }
  xbase::Table* g = table("Global");
  ORV_RETURN_IF_ERROR(g->First());
  return g;
}

Result<int> TDM::GetVisitLength() {
  auto g = GlobalRecord();
  if (!g.ok()) return g.status();
  if (!(*g)->has_record()) return 0;
  return static_cast<int>((*g)->GetDouble("VISITLEN"));
}

Result<std::vector<std::string>> TDM::GetExcludeFilter() {
  auto global = GlobalRecord();
  if (!global.ok()) return global.status();
  xbase::Table* g = *global;
  std::vector<std::string> lines;
  if (!g->has_record()) return lines;
  const std::string memo = g->GetString("EXCLFILTER");
  std::size_t pos = 0;
  while (pos <= memo.size()) {
    std::size_t end = memo.find('\n', pos);
    if (end == std::string::npos) end = memo.size();
    std::string_view line(memo.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    pos = end + 1;
  }
  return lines;
}

bool TDM::ReleaseSiteLock(std::string_view profile) {
  xbase::Table* s = site();
  if (s == nullptr) return false;
  if (!profile.empty() &&
      (!s->has_record() ||
       !ascii::EqualsIgnoreCase(ascii::Trim(s->GetString("DESCRIPT")), ascii::Trim(profile)))) {
    auto r = s->Locate("DESCRIPT", profile, {.no_case = true, .partial = false});
    if (!r.ok() || !*r) return false;
  }
  if (!s->has_record()) return false;
  if (!s->GetBool("RECORDLOCK")) return true;
  if (!s->Edit().ok()) return false;
  if (!s->SetBool("RECORDLOCK", false).ok()) {
    s->Cancel();
    return false;
  }
  return s->Post().ok() && s->Flush().ok();
}

Status TDM::PostIPMaster() {
  xbase::Table* t = table("IPMaster");
  if (t == nullptr) return Status::Invalid("IPMaster is not open");
  const std::int64_t start = IpTextToNumber(t->GetString("IPSTART"));
  const std::int64_t end = IpTextToNumber(t->GetString("IPEND"));
  if (start != 0) ORV_RETURN_IF_ERROR(t->SetInt("INTIPSTART", start));
  if (end != 0) ORV_RETURN_IF_ERROR(t->SetInt("INTIPEND", end));
  return t->Post();
}

Status TDM::FillNewSchedule(xbase::Table& schedule) const {
  ORV_RETURN_IF_ERROR(
      schedule.SetString("THEDATE", dt::FormatDateTime(dt::kScheduleFormat, clock_.Now())));
  ORV_RETURN_IF_ERROR(schedule.SetString("RESULTSTO", "c:\\temp"));
  ORV_RETURN_IF_ERROR(schedule.SetInt("REPTEVERY", 1));
  return schedule.SetString("PERIOD", "Day(s)");
}

}  // namespace orv::merge
