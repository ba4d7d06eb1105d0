// The common skeleton of the catalogue reports: table list, where text, the four queries, the
// runner, the passes over the result and the hand-over to the page writer, all read from the
// report's catalogue row. The search-engine comparison and the cross-tabs of query mode "Query2"
// are two forms of the same skeleton.

#include <cstdio>

#include "base/ascii.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "shared/condition_text.h"
#include "shared/memtable.h"
#include "shared/tmdm.h"

namespace orv::report {

namespace {

// Puts clause parts together and skips empty ones. A blank goes in only where neither side has
// one: "a" and "b" give "a b", and "a " and "b" give "a b" as well. Optional clauses can thus be
// passed as empty strings without words running into each other.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (!out.empty() && out.back() != ' ' && p.front() != ' ') out.push_back(' ');
    out.append(p);
  }
  return out;
}

// The key list without its closing comma, for a select list that puts the keys last.
std::string KeysLast(std::string_view keys) {
  // "ip,name, " becomes "ip,name ". One comma at most is taken off, and the blank lets the next
  // keyword follow.
  std::string_view k = ascii::TrimRight(keys);
  if (!k.empty() && k.back() == ',') k.remove_suffix(1);
  return std::string(k) + " ";
}

// The names of the "{name}" references of a template (numbered pieces left out).
std::vector<std::string_view> PieceNames(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // For "{category} and {2}" the result is "category" alone. A brace that is never closed ends the
  // search, and a name used twice is listed twice. The results are views into the text, which must
  // outlive them.
  while ((i = text.find('{', i)) != std::string_view::npos) {
    const std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) break;
    const std::string_view ref = text.substr(i + 1, close - i - 1);
    if (!ref.empty() && !ascii::IsDigit(ref.front())) out.push_back(ref);
    i = close + 1;
  }
  return out;
}

// A whole number written in a request (a category index): digits, one leading "-" at most.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
  const std::string_view t = ascii::Trim(text);
  const std::string_view digits = !t.empty() && t.front() == '-' ? t.substr(1) : t;
  // Eighteen digits always fit into 64 bits, so std::stoll cannot overflow here. A lone "-" leaves
  // no digits and is refused, while " -12 " gives -12.
  if (digits.empty() || digits.size() > 18 || !TfrmDateTraffic::IsAllDigits(digits))
    return std::nullopt;
  return std::stoll(std::string(t));
}

// The server-attack test on "filename": one LIKE test per footprint of the installation's list,
// in bracketed groups of 25 so that a long list stays a shallow expression; ".F." for none.
Result<SqlFragment> AttackCondition(shared::TMDM& tmdm) {
  ORV_RETURN_IF_ERROR(tmdm.LoadServerAttacksTable());
  const shared::MemTable& attacks = tmdm.TableServerAttacks();
  std::vector<std::string> tests;
  for (std::size_t r = 0; r < attacks.RecordCount(); ++r) {
    const std::string_view footprint = attacks.Trimmed(r, 0);
    if (footprint.empty()) continue;
    if (auto test = shared::LikeTest("filename", footprint, true, false, '"'))
      tests.push_back(std::move(*test));
  }
  if (tests.empty()) return SqlFragment(" .F. ");
  std::string out = " (";
  // With 30 tests the text is (((t0) or ... or (t24)) or ((t25) or ... or (t29))): the bracket is
  // closed and reopened at i = 25. The outer pair keeps the whole list one operand when it is
  // joined to other conditions.
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (i % 25 == 0)
      out += i == 0 ? "(" : ") or (";
    else
      out += " or ";
    out += "(" + tests[i] + ")";
  }
  out += ")) ";
  return SqlFragment(out);
}

}  // namespace

// Gives the SQL for one "{name}" of a template. Values that come from the request go in as
// parameters, so their characters are never read as SQL; conditions from the lookup lists go in as
// text. An error status makes Expand give up the whole template.
Result<SqlFragment> TfrmDateTraffic::NamedPieceValue(std::string_view name,
                                                     std::string_view report) {
  const ReportRequestState& rq = reporter_->Request();
  if (name == "and_funnel") {
    // The pages of the request's funnel, the name compared whole; without a funnel every
    // conversion page by its step.
    const std::string funnel(ascii::Trim(rq.funnel_name));
    if (funnel.empty()) return SqlFragment(" ");
    return SqlFragment(" and alltrim(conversion.Funnelname) == ") + SqlFragment::Param(funnel);
  }
  if (name == "chosen") return SqlFragment::Param(rq.chosen_user);
  if (name == "lookup") return SqlFragment::Param(reporter_->Detail().value_lookup_text);
  if (name == "condition") return pending_condition_;
  if (name == "category") {
    if (ascii::Trim(rq.chosen_user).empty()) {
      // RunCatalogueRow reads this flag when the template fails and then ends without reporting an
      // error.
      nothing_chosen_ = true;  // a report of one category without a category: no page
      return Status::NotFound("no category chosen");
    }
    const auto number = WholeNumber(rq.chosen_user);
    if (!number)
      return Status::Refused("the category of " + std::string(report) +
                             " must be a whole number, not \"" + rq.chosen_user + "\"");
    return SqlFragment::Param(*number);
  }
  // Conditions built from the installation's lookup lists (stored values, quoted where they
  // stand in a literal by the list builders).
  shared::TMDM tmdm(rq.base_folder);
  // Starts out as the error for an unknown name. The tests below either return or replace it, so a
  // name that none of them knows reaches the status check at the end as a failure.
  Result<std::string> text =
      Status::Invalid("unknown piece name in a report template: " + std::string(name));
  if (name == "image_list" || name == "audio_list" || name == "video_list") {
    // The part before the underscore names the file kind: "image_list" asks for "image".
    auto list = tmdm.FileTypeFilter(name.substr(0, name.find('_')), false, false);
    if (!list.ok()) return list.status();
    return SqlFragment::Param(*list);
  }
  if (name == "download_list") {
    // The page writer's download-type list, or the installation's own.
    const SqlFragment& given = rq.query_pieces[QueryPieces::kDownloadTypes];
    // A list given with the request goes before the installation's own, which is then not loaded
    // at all.
    if (!given.empty()) return given;
    auto list = tmdm.FileTypeFilter("file", false, false);
    if (!list.ok()) return list.status();
    return SqlFragment::Param(*list);
  }
  if (name == "attack") {
    const SqlFragment& given = rq.query_pieces[QueryPieces::kAttackCondition];
    if (!given.empty()) return given;
    return AttackCondition(tmdm);
  }
  if (name == "known_stat") text = tmdm.FileFilterKnownStat();
  if (name == "known_complete") text = tmdm.FileFilterKnownComplete();
  if (name == "download_managers") text = tmdm.BuildBrowserFilter("Download Manager");
  if (name == "and_ads") {
    // An empty advertisement list leaves no test at all (never a dangling "and").
    auto ads = tmdm.BuildAdFilter("", report);
    if (!ads.ok()) return ads.status();
    if (ascii::Trim(*ads).empty()) return SqlFragment(" ");
    return SqlFragment(" and " + *ads + " ");
  }
  if (!text.ok()) return text.status();
  if (ascii::Trim(*text).empty()) return SqlFragment(" .F. ");  // an empty list matches nothing
  return SqlFragment(" " + *text + " ");
}

// Works out the named pieces first and then lets ExpandTemplate put them in, together with the
// numbered pieces of the request. The first piece that fails ends the expansion. A name that
// occurs twice is worked out twice.
Result<SqlFragment> TfrmDateTraffic::Expand(std::string_view text, const ReportDef& row) {
  std::vector<NamedPiece> named;
  for (std::string_view name : PieceNames(text)) {
    auto value = NamedPieceValue(name, row.name);
    if (!value.ok()) return value.status();
    named.push_back({name, std::move(*value)});
  }
  return ExpandTemplate(text, reporter_->Request().query_pieces, named);
}

// Builds "<tables> where <condition> ", the middle part that the queries of one report share. The
// table list is also left in Detail().from_list, so a call changes the reporter's state. The
// closing blank lets callers append the next clause directly.
Result<SqlFragment> TfrmDateTraffic::FromWhere(const ReportDef& row) {
  std::vector<std::string_view> tables;
  // Unused places in the row's table list are empty and must not reach BuildTableList.
  for (std::string_view t : row.tables)
    if (!t.empty()) tables.push_back(t);
  auto list = reporter_->BuildTableList(tables);
  if (!list.ok()) return list.status();
  reporter_->Detail().from_list = *list;
  auto where = Expand(row.where, row);
  if (!where.ok()) return where.status();
  SqlFragment from_where(reporter_->Detail().from_list);
  if (!from_where.text().empty() && from_where.text().back() != ' ') from_where.Append(" ");
  from_where.Append("where ");
  from_where.Append(*where);
  from_where.Append(" ");
  return from_where;
}

// The target clause that ends a query. For kServerTable the table name is left open, so nothing
// else may be appended behind it.
std::string TfrmDateTraffic::IntoText(Into into) const {
  switch (into) {
    case Into::kSecondTable:
      return " into table " + reporter_->GetResultTable2() + " ";
    case Into::kServerTable:
      return " into TABLE ";
    case Into::kCursor:
      break;
  }
  return " into CURSOR qcur ";
}

// Builds the report's main query and changes no state. Without a drill-down the row's own keys,
// group and order are used; with one, row.drill decides how the query changes. The forms kByDay,
// kRowsByDay and kDropGroup return a query of their own into qcur, whereas kOtherKeys only swaps
// keys and group and then takes the normal way at the end.
SqlFragment TfrmDateTraffic::MainQuery(const ReportDef& row, const SqlFragment& from_where) const {
  const bool drill = !reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty();
  const std::string select = std::string(kSelectWord) + (row.interactive_spacing ? " " : "");
  std::string_view keys = row.keys;
  std::string_view group = row.group;
  if (drill && row.drill == DrillForm::kOtherKeys) {
    keys = row.drill_keys;
    group = row.drill_group;
  }
  // A by-day form without keys of its own keeps the keys of the row.
  if (drill && row.drill == DrillForm::kByDay && !row.drill_keys.empty()) keys = row.drill_keys;
  std::string group_part;
  // group_text is a complete clause and goes before group, which still needs the group keyword in
  // front. With both empty the query has no grouping.
  if (!row.group_text.empty())
    group_part = std::string(row.group_text);
  else if (!group.empty())
    group_part = std::string(kGroupWord) + std::string(group);
  const std::string order_part =
      row.order.empty() ? std::string() : std::string(kOrderWord) + std::string(row.order);
  const std::string into = IntoText(row.into);
  // The keys bring their own closing comma: "ip," and "sum(Hits) Hits" give "ip,sum(Hits) Hits".
  // With a main list the keys come last and lose that comma, so "sum(Hits) Hits" and "ip," give
  // "sum(Hits) Hits,ip ".
  const std::string select_list = row.main_list.empty()
                                      ? std::string(keys) + std::string(row.aggregates)
                                      : std::string(row.main_list) + "," + KeysLast(keys);
  SqlFragment q;
  // One row per key and day: DDate leads the select list and is added to the grouping. A
  // drill_group replaces both the having text and the normal group. The row's order and target are
  // not used, as the result is always sorted by date into qcur.
  if (drill && row.drill == DrillForm::kByDay) {
    q.Append(select + " DDate," + std::string(keys) + std::string(row.aggregates) +
             std::string(kFromWord));
    q.Append(from_where);
    const std::string by_day_group = row.drill_group.empty()
                                         ? Joined({std::string(row.having), group_part})
                                         : std::string(row.drill_group);
    q.Append(
        Joined({by_day_group, ",DDate ", std::string(kOrderWord), "ddate ", "into CURSOR qcur "}));
    return q;
  }
  // Single rows in date order: neither the having text nor a grouping is added.
  if (drill && row.drill == DrillForm::kRowsByDay) {
    q.Append(select + std::string(row.drill_keys) + std::string(row.drill_columns) +
             std::string(kFromWord));
    q.Append(from_where);
    q.Append(std::string(kOrderWord) + "DDate into cursor qcur ");
    return q;
  }
  // Keeps the having text and the order but drops the grouping, so the columns come from
  // drill_columns instead of the aggregates.
  if (drill && row.drill == DrillForm::kDropGroup) {
    q.Append(select + std::string(keys) + std::string(row.drill_columns) + std::string(kFromWord));
    q.Append(from_where);
    q.Append(Joined({std::string(row.having), order_part, "into CURSOR qcur "}));
    return q;
  }
  q.Append(select + select_list + std::string(kFromWord));
  q.Append(from_where);
  // The having text stands directly behind the where text and before the grouping; the target must
  // come last.
  q.Append(Joined({std::string(row.having), group_part, order_part, into}));
  return q;
}

// Carries the row's settings over to the reporter and this object. Most settings only act when the
// row gives them, so an empty or neutral entry leaves the earlier value standing; extra_argument_
// is overwritten in any case.
void TfrmDateTraffic::ApplyRowFlags(const ReportDef& row) {
  DetailFlags& d = reporter_->Detail();
  if (row.detail == DetailSwitch::kOn) d.show_detail = true;
  if (row.detail == DetailSwitch::kOff) d.show_detail = false;
  if (row.detail2_off) d.show_detail2 = false;
  if (!row.detail_field.empty()) d.detail_field = std::string(row.detail_field);
  if (row.not_from_query) d.report_from_query = false;
  if (row.conversion_page) d.conversion_page = true;
  if (!row.key_column_list.empty()) d.key_column_list = std::string(row.key_column_list);
  if (!row.extra_heading.empty()) d.extra_heading = std::string(row.extra_heading);
  if (row.no_paging) no_paging_ = true;
  if (row.error_chart_colour >= 0)
    d.error_series_colour = reporter_->GetChartColour(row.error_chart_colour);
  if (row.integer_values) value_kind_ = "integer";
  extra_argument_ = std::string(row.extra_argument);
  // Has to happen before the queries are built, because the templates and MainQuery both read this
  // piece: once it is cleared, MainQuery builds the normal form.
  if (row.clears_drill_down) reporter_->Request().query_pieces[QueryPieces::kDrillDown].Clear();
}

// Runs a catalogue report from start to end: flags, request parameters, the shared from-where
// text, the queries, the run, then AfterRun with its pass and the hand-over. A failure on the way
// returns early, so no later step sees half-built texts. The row is copied because a conversion
// page or a pending query changes it for this run.
void TfrmDateTraffic::RunCatalogueRow(const ReportDef& given) {
  nothing_chosen_ = false;
  ApplyRowFlags(given);
  ReportDef row = given;
  if (row.conversion_parameters && !TakeConversionPage(row)) return;
  if (row.pending_query) {
    // The keys, the group and a condition from the pending list, in this order, then the two
    // parameter selections; only columns of the row's tables pass.
    if (ascii::Trim(reporter_->Detail().pending_list).empty()) return;  // nothing asked: no page
    // Each NextListItem call takes the next entry off the pending list, so these five calls must
    // keep their order.
    pending_keys_ = NextListItem();
    pending_group_ = NextListItem();
    const std::string condition = NextListItem();
    reporter_->Request().parameter_selection[0] = NextListItem();
    reporter_->Request().parameter_selection[1] = NextListItem();
    std::vector<std::string_view> tables;
    for (std::string_view t : row.tables)
      if (!t.empty()) tables.push_back(t);
    // A chain of checks in which each runs only if the one before passed. cond therefore carries
    // the first failure, and a single test below covers all three.
    auto keys = CheckedColumnList(pending_keys_, tables);
    auto group = keys.ok() ? CheckedColumnList(pending_group_, tables) : keys;
    auto cond =
        group.ok() ? CheckedCondition(condition, tables) : Result<SqlFragment>(group.status());
    if (!cond.ok()) {
      AddError(cond.status(), "the report " + std::string(row.name));
      return;
    }
    // Brings the checked lists into the form the catalogue rows have: the keys end with a comma,
    // as aggregates follow them, and the group ends with a blank.
    pending_keys_ = *keys + ",";
    pending_group_ = *group + " ";
    // Must be set before FromWhere is called, since the "{condition}" added to the where text
    // below is filled from it. No condition becomes a blank, so no "and" is left hanging.
    pending_condition_ = cond->empty() ? SqlFragment(" ") : SqlFragment(" and ") + *cond;
    // The texts are held in members rather than locals, so views of them in row stay valid through
    // the whole run.
    row.keys = pending_keys_;
    row.group = pending_group_;
    pending_where_ = std::string(row.where) + "{condition}";
    row.where = pending_where_;
  }
  auto from_where = FromWhere(row);
  if (!from_where.ok()) {
    if (!nothing_chosen_) AddError(from_where.status(), "the report " + std::string(row.name));
    return;
  }
  // The comparison and the totals query below read these members instead of the row, so they must
  // be filled before either is built.
  from_where_ = *from_where;
  select_keys_ = std::string(row.keys);
  select_aggregates_ = std::string(row.aggregates);
  having_ = std::string(row.having);
  group_list_ = std::string(row.group);
  order_list_ = std::string(row.order);

  if (row.family == Family::kComparison) {
    RunComparison(row);
    return;
  }
  if (row.no_run) {
    // A report of no query of its own that hands its page a query of rows: that query fills the
    // result table the page is written from (without it the page would show no detail).
    if (row.handover == Handover::kPage && !row.page.page_query.empty()) {
      auto rows = Expand(row.page.page_query, row);
      if (!rows.ok()) {
        AddError(rows.status(), "the page query of " + std::string(row.name));
        return;
      }
      SqlFragment main = std::move(*rows);
      main.Append(IntoText(Into::kCursor));
      if (!RunReportQuery(SqlFragment(), {}, {}, SqlFragment(), main)) return;
    }
    HandOver(row);
    return;
  }

  // The totals are the same aggregates over the same conditions, with neither keys nor a group,
  // and go into a second cursor, qcur2, beside the main result.
  SqlFragment totals(std::string(kSelectWord) + select_aggregates_ + std::string(kFromWord));
  totals.Append(from_where_);
  totals.Append(Joined({having_, " into cursor qcur2"}));

  SqlFragment daily;
  // Without daily keys the fragment stays empty and is passed to the runner like that. Otherwise
  // the daily rows go into the second result table.
  if (!row.daily_keys.empty()) {
    daily.Append(std::string(kSelectWord) + std::string(row.daily_keys) + select_aggregates_ +
                 std::string(kFromWord));
    daily.Append(from_where_);
    if (!row.daily_group.empty())
      daily.Append(std::string(kGroupWord) + std::string(row.daily_group));
    if (!row.daily_order.empty())
      daily.Append(std::string(kOrderWord) + std::string(row.daily_order));
    daily.Append(" into table " + reporter_->GetResultTable2() + " ");
  }

  const SqlFragment main = MainQuery(row, from_where_);
  if (row.family == Family::kCrossTab) {
    // Query mode "Query2": the stored totals query gives the totals, the first query (in the
    // place of the totals) the rows of the row field, the main query the cells.
    query_mode_ = "Query2";
    extra_argument2_ = std::string(row.extra_argument2);
    // These come after ApplyRowFlags and so override whatever the row has set for the detail.
    reporter_->Detail().crosstab_display = false;
    reporter_->Detail().show_detail = false;
    reporter_->Detail().show_detail2 = false;
    totals_query_ = SqlFragment(std::string(kSelectWord) + " " + select_keys_ + select_aggregates_ +
                                std::string(kFromWord));
    totals_query_.Append(from_where_);
    totals_query_.Append(Joined({having_, " into cursor qcur2 "}));
    // Takes the keys and aggregates of the stored query but adds a grouping, and sorts by
    // TheClients, largest first, if the row names no order. The table name after "into TABLE" is
    // left open, so this must remain the end of the text.
    SqlFragment first(std::string(kSelectWord) + " " + select_keys_ + select_aggregates_ +
                      std::string(kFromWord));
    first.Append(from_where_);
    first.Append(std::string(kGroupWord) + std::string(row.first_group) + std::string(kOrderWord) +
                 std::string(row.first_order.empty() ? " TheClients desc" : row.first_order) +
                 " into TABLE ");
    if (!RunReportQuery(first, row.pass_column, row.pass_result, daily, main)) return;
  } else {
    if (!RunReportQuery(totals, row.pass_column, row.pass_result, daily, main)) return;
  }
  // Reached only after a successful run, for cross-tabs as well as plain reports.
  AfterRun(row);
}

// Compares the search engines by the row's measure first and then runs totals and main query on
// the same connection. It ends with WriteCatalogueReport itself, so the row's post pass and
// hand-over are not used for this family.
void TfrmDateTraffic::RunComparison(const ReportDef& row) {
  if (!CreateLocalOrvClass() || server_ == nullptr) {
    // The general message is added only when no other error is recorded yet, so a more precise one
    // is kept.
    if (server_ == nullptr && error_text_.empty()) AddError("Error: imyOrvClass = nil");
    return;
  }
  reporter_->Detail().show_detail = false;
  reporter_->Detail().detail_field = "keyword";
  // Replaces the extra argument that ApplyRowFlags took from the row.
  extra_argument_.clear();
  auto engine_where = Expand(row.engine_where, row);
  if (!engine_where.ok()) {
    AddError(engine_where.status(), "the report " + std::string(row.name));
    // The connection is already open at this point, so leaving early has to give it back; the
    // failed comparison below does the same.
    ReleaseServer();
    return;
  }
  // One row per engine with the sum of the measure, the largest first, into the array TheArray.
  SqlFragment engines(std::string(kSelectWord) + " sum(" + std::string(row.measure) +
                      ") MyHits,SearchEng  FROM FORCE keywords where ");
  engines.Append(*engine_where);
  engines.Append(" GROUP BY SearchEng  ORDER BY MyHits desc INTO ARRAY TheArray");
  if (!BuildEngineComparison(row.name, "Keyword", "Clients", engines)) {
    ReleaseServer();
    return;
  }
  SqlFragment totals(std::string(kSelectWord) + select_aggregates_ + std::string(kFromWord));
  totals.Append(from_where_);
  totals.Append(" into cursor qcur2");
  const SqlFragment main = MainQuery(row, from_where_);
  if (!RunOnOpenConnection(totals, {}, {}, SqlFragment(), main)) return;
  bool has_data = false;
  // What counts as data depends on what the report measures. With no hits but a further[0] of 3,
  // kHitsOrFurther finds data and kHits does not.
  switch (row.data_test) {
    case DataTest::kHits:
      has_data = totals_.hits > 0;
      break;
    case DataTest::kHitsOrFurther:
      has_data = totals_.hits > 0 || totals_.further[0] > 0;
      break;
    case DataTest::kRevenue:
      has_data = totals_.revenue > 0;
      break;
    case DataTest::kCost:
      has_data = totals_.cost > 0;
      break;
  }
  reporter_->Totals().has_data = has_data;
  WriteCatalogueReport();
}

// The pass must come before the hand-over, because the page is written from the result rows that
// the pass fills in or from values it works out.
void TfrmDateTraffic::AfterRun(const ReportDef& row) {
  switch (row.post) {
    case PostPass::kNone:
      break;
    case PostPass::kBounceRate:
      BounceRatePass();
      break;
    case PostPass::kConversionRatio:
      ConversionRatio();
      break;
    case PostPass::kRoi:
      RoiPass();
      break;
    case PostPass::kCommission:
      CommissionPass();
      break;
    case PostPass::kWorldMap:
      WorldMapPass();
      break;
  }
  // The analyses of a conversion page show the page the request named.
  if (row.conversion_parameters)
    reporter_->Detail().display_text = reporter_->Request().funnel_name;
  HandOver(row);
}

// Writes the output in the form the row asks for. kCatalogue and kPage leave the switch by break,
// also after an error, and so reach the reset of section_written at the end; kNone and
// kActivityPage return before it.
void TfrmDateTraffic::HandOver(const ReportDef& row) {
  switch (row.handover) {
    case Handover::kNone:
      return;
    case Handover::kCatalogue:
      WriteCatalogueReport();
      break;
    case Handover::kActivityPage:
      // No page is written unless a query has really run.
      if (ran_)
        reporter_->BuildReportPage({.value_column = "Hits",
                                    .title = std::string(row.name),
                                    .page_option = page_option_off_,
                                    .bottom_title = std::string(row.bottom_title),
                                    .left_title = std::string(row.left_title),
                                    .chart_name = std::string(row.name)});
      return;
    case Handover::kPage: {
      const PageTexts& p = row.page;
      // The summary query runs before the page is built. If its template fails, the page is not
      // written at all.
      if (!p.summary_from.empty()) {
        auto from = Expand(p.summary_from, row);
        if (!from.ok()) {
          AddError(from.status(), "the summary line of " + std::string(row.name));
          break;
        }
        reporter_->RunSummaryQuery(*from, p.summary_select);
      }
      SqlFragment page_query;
      if (!p.page_query.empty()) {
        auto q = Expand(p.page_query, row);
        if (!q.ok()) {
          AddError(q.status(), "the page query of " + std::string(row.name));
          break;
        }
        page_query = std::move(*q);
      }
      // Expanded before the page is written, so an error in the section's text stops the report
      // before a page without its section comes out. Unset means that the row has no section
      // query, which differs from an empty one.
      std::optional<SqlFragment> section_query;
      if (!p.section_query.empty()) {
        auto q = Expand(p.section_query, row);
        if (!q.ok()) {
          AddError(q.status(), "the section of " + std::string(row.name));
          break;
        }
        section_query = std::move(*q);
      }
      const bool written = reporter_->BuildReportPage(
          {.value_column = std::string(p.value_column),
           .title = std::string(p.title.empty() ? p.key : p.title),
           .query = page_query,
           .page_option = p.page_option_on ? page_option_on_ : page_option_off_,
           .bottom_title = std::string(p.bottom_title),
           .left_title = std::string(p.left_title),
           .chart = p.chart,
           .chart_name = std::string(p.key),
           .heading = std::string(p.heading)});
      // Read after the page was written, so an error recorded up to then can still hold back the
      // section.
      const bool error_pending = !error_text_.empty();
      // The section follows only a page that was written, needs a value field, and is left out
      // when a single section is wanted. Rows with section_needs_no_error also give it up while an
      // error is pending. Its name comes from the page's key: "Sales" would give "SalesDetail".
      if (written && !p.section_value_field.empty() && !reporter_->Detail().single_section &&
          !(p.section_needs_no_error && error_pending)) {
        reporter_->WriteReportSection({.query = section_query,
                                       .left_title = std::string(p.section_title),
                                       .value_field = std::string(p.section_value_field),
                                       .section_name = std::string(p.key) + "Detail",
                                       .chart = Chart::kDetail,
                                       .key_column = std::string(p.section_key_column)});
      }
      break;
    }
  }
  reporter_->Detail().section_written = false;
}

// Writes a placeholder page with fixed texts; no query is passed, and the report name plays no
// part.
void TfrmDateTraffic::WriteUnderConstruction(std::string_view /*name*/) {
  reporter_->BuildReportPage({.value_column = "Keyword",
                              .title = "UnderConstruction",
                              .page_option = page_option_off_,
                              .bottom_title = "Search Keyword",
                              .left_title = "Count",
                              .chart_name = "UnderConstruction"});
}

// Fills three columns of each result row from its sums. With 200 clicks, 5 orders, a cost of 50
// and a revenue of 400, Ratio is 2.5 percent, CostClick 0.25 and AvgOrdVal 80. If one of the four
// source columns is missing, no row is changed.
void TfrmDateTraffic::RoiPass() {
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen() || !ran_) return;
  const ResultRows& rows = res.Rows();
  const int clicks = rows.ColumnIndex("Clicks");
  const int orders = rows.ColumnIndex("orders");
  const int cost = rows.ColumnIndex("cost");
  const int revenue = rows.ColumnIndex("revenue");
  if (clicks < 0 || orders < 0 || cost < 0 || revenue < 0) return;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const auto& cells = rows.rows[r];
    // All four numbers are copied out before the first SetNumber, so the writes cannot affect the
    // values still to be used.
    const double c = CellNumber(cells[static_cast<std::size_t>(clicks)]);
    const double o = CellNumber(cells[static_cast<std::size_t>(orders)]);
    const double k = CellNumber(cells[static_cast<std::size_t>(cost)]);
    const double v = CellNumber(cells[static_cast<std::size_t>(revenue)]);
    // A row without clicks or orders gets 0 instead of a division by zero. The first failed write
    // skips the rest of its row, but the loop goes on with the next one.
    Status s = res.SetNumber(r, "Ratio", c > 0 ? o / c * 100.0 : 0.0);
    if (s.ok()) s = res.SetNumber(r, "CostClick", c > 0 ? k / c : 0.0);
    if (s.ok()) s = res.SetNumber(r, "AvgOrdVal", o > 0 ? v / o : 0.0);
    if (!s.ok()) AddError(s, "the return on investment");
  }
}

void TfrmDateTraffic::WorldMapPass() {
  // The map's value per country, worked out for this request alone: no shared table is written.
  world_map_.clear();
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen()) return;
  const ResultRows& rows = res.Rows();
  const int code = rows.ColumnIndex("countrycod");
  if (code < 0) return;
  for (const auto& cells : rows.rows) {
    const std::string c(ascii::Trim(CellText(cells[static_cast<std::size_t>(code)])));
    // A country that stands in several rows is looked up once, and blank codes get no entry. Codes
    // are trimmed first, so padded and unpadded forms share one entry.
    if (c.empty() || world_map_.contains(c)) continue;
    world_map_[c] = CountryClients(c);
  }
}

// Works out the commission from revenue and percentage: 250 at 12 percent gives 30. Zero or
// negative revenue gives 0. Without both source columns nothing is changed, and a failed write is
// recorded while the remaining rows are still done.
void TfrmDateTraffic::CommissionPass() {
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen()) return;
  const ResultRows& rows = res.Rows();
  const int revenue = rows.ColumnIndex("revenue");
  const int perc = rows.ColumnIndex("affperc");
  if (revenue < 0 || perc < 0) return;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const double v = CellNumber(rows.rows[r][static_cast<std::size_t>(revenue)]);
    const double p = CellNumber(rows.rows[r][static_cast<std::size_t>(perc)]);
    Status s = res.SetNumber(r, "affcomm", v > 0 ? v * (p / 100.0) : 0.0);
    if (!s.ok()) AddError(s, "the commission");
  }
}

}  // namespace orv::report
