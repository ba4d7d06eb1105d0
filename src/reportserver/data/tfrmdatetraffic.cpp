/*
 * Builds one report at a time: BuildReportData resets the state, loads the column layout and hands
 * the report to its builder, which sends queries to a command server and lets the reporter write
 * the page. CreateLocalOrvClass opens the server session; RunOnOpenConnection, RunSummaryLine and
 * CreateFoxGeneral use it and release it again. The flags ran_ and has_result_ carry the outcome
 * from step to step, and the routines at the end work on the result table left open. Request,
 * paging, totals and results live in the reporter, so it must be set first. Most failures are
 * gathered in error_text_ while the work goes on.
 */
#include "reportserver/data/tfrmdatetraffic.h"

#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "base/text.h"
#include "shared/funcs.h"
#include "shared/html/html_out.h"
#include "shared/site_folders.h"

namespace orv::report {

namespace {

constexpr std::string_view kBr = "<BR>";

// The conversion count a further total of the totals row stands for, by its column name.
std::optional<std::int64_t>* NamedTotal(EngineTotals& t, std::string_view column) {
  // Blanks around the name and its case do not count, so " Orders " yields the orders field. The
  // pointer leads into the caller's totals and is null for a column that has no field of its own;
  // such a value stays only in the further array.
  const std::string name = ascii::Lower(ascii::Trim(column));
  if (name == "converted") return &t.converted;
  if (name == "clicks") return &t.clicks;
  if (name == "optins") return &t.opt_ins;
  if (name == "trials") return &t.trials;
  if (name == "orders") return &t.orders;
  if (name == "quantity") return &t.quantity;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Templates

namespace {

// The piece with every "DDate" of its command text (case ignored) written "<table>.ddate". The
// pieces that carry a day range hold numbers written here, never a value of a request, in their
// text; their bound values are kept as they are. "table.column" names the column itself: every
// "DDate" or "DDateTime" becomes that column (a range on a table whose time column has another
// name).
Result<SqlFragment> OnTable(const SqlFragment& piece, std::string_view table) {
  // "table!": the days as bare numbers, for a table that keys its rows by a day number.
  const bool bare = !table.empty() && table.back() == '!';
  // The mark is cut off before the name is checked, so "log!" is tested and used as "log".
  if (bare) table.remove_suffix(1);
  const bool own_column = table.find('.') != std::string_view::npos;
  // The table name goes into the command as text and cannot be a bound value, so only a plain
  // reference gets through. The "!" form needs a table, not a column, because it is the ".ddate"
  // column that it compares with bare numbers.
  if (!IsPlainColumnReference(table) || (bare && own_column))
    return Status::Invalid("bad table name in a report template");
  // With "log" the text DDate becomes log.ddate; with "log.stamp" it becomes log.stamp.
  const std::string replacement = own_column ? std::string(table) : std::string(table) + ".ddate";
  const std::string& text = piece.text();
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // The search finds the letters wherever they stand, also inside a longer word. That is how
    // DDateTime is met: its first five letters are replaced here and the rest is dealt with below.
    const std::size_t at = ascii::FindIgnoreCase(std::string_view(text).substr(i), "ddate");
    if (at == std::string_view::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, at);
    out.append(replacement);
    i += at + 5;
    // With a table name, the "Time" of DDateTime is copied on, which gives log.ddateTime. With a
    // column of its own the four letters are skipped, or "log.stamp" would turn into
    // log.stampTime.
    if (own_column && ascii::StartsWithIgnoreCase(std::string_view(text).substr(i), "time")) i += 4;
  }
  if (bare) {
    // Removing the quotes touches the whole text, so this form takes only pieces that have no
    // bound values. For "log!", DDate >= "100" becomes log.ddate >= 100.
    if (!piece.params().empty()) return Status::Invalid("a day range piece holds a value");
    std::erase(out, '"');
  }
  // The loop below pairs the first '?' with the first value, the second with the second, and uses
  // each position without testing that one was found. Equal counts are therefore required before
  // it starts.
  if (!piece.params().empty() && CountPlaceholders(out) != piece.params().size())
    return Status::Invalid("a day range piece changed its placeholders");
  SqlFragment f;
  // Rebuild with the same values: the placeholders are where they were, in the same order.
  std::size_t next = 0;
  std::size_t pos = 0;
  // Each round copies the text before the next '?' and then adds the value, which brings its own
  // placeholder. "a >= ? and a < ?" is rebuilt as "a >= ", value 1, " and a < ", value 2; the text
  // left after the last '?' is added behind the loop.
  for (std::size_t p = 0; p < piece.params().size(); ++p) {
    const std::size_t q = out.find('?', next);
    f.Append(std::string_view(out).substr(pos, q - pos));
    f.AppendParam(piece.params()[p]);
    pos = next = q + 1;
  }
  f.Append(std::string_view(out).substr(pos));
  return f;
}

}  // namespace

// Copies the text and replaces each reference in braces: {3} by the piece with that number,
// {3:log} by the same piece written for table log through OnTable, {name} by a named piece.
// Fragments are appended whole, so their bound values land in the order in which the references
// stand. The first bad reference ends the expansion with Invalid and no partial result.
Result<SqlFragment> ExpandTemplate(std::string_view text, const QueryPieces& pieces,
                                   std::span<const NamedPiece> named) {
  SqlFragment out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) {
      out.Append(text.substr(i));
      break;
    }
    out.Append(text.substr(i, open - i));
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos)
      return Status::Invalid("unclosed piece reference in a report template");
    std::string_view ref = text.substr(open + 1, close - open - 1);
    i = close + 1;
    // The first character decides the kind: anything but a digit starts a name, so a named piece
    // whose name begins with a digit cannot be reached. An empty {} falls through to the number
    // check and is refused there.
    if (!ref.empty() && !ascii::IsDigit(ref.front())) {
      const NamedPiece* found = nullptr;
      // The loop does not stop at a match, so of two pieces with the same name the later one is
      // used.
      for (const NamedPiece& n : named)
        if (n.name == ref) found = &n;
      if (found == nullptr) return Status::Invalid("unknown piece name in a report template");
      out.Append(found->value);
      continue;
    }
    std::string_view table;
    // The number is cut off in front of the colon and the rest is the table. In {3:} the table is
    // empty, which gives the same as {3}.
    if (const std::size_t colon = ref.find(':'); colon != std::string_view::npos) {
      table = ref.substr(colon + 1);
      ref = ref.substr(0, colon);
    }
    int index = 0;
    // At most two digits are taken, so the index stays at 99 or below and cannot overflow before
    // it is compared with the number of pieces.
    if (ref.empty() || ref.size() > 2)
      return Status::Invalid("bad piece reference in a report template");
    for (char c : ref) {
      if (!ascii::IsDigit(c)) return Status::Invalid("bad piece reference in a report template");
      index = index * 10 + (c - '0');
    }
    if (index >= QueryPieces::kCount)
      return Status::Invalid("piece reference out of range in a report template");
    if (table.empty()) {
      out.Append(pieces[index]);
    } else {
      auto on_table = OnTable(pieces[index], table);
      if (!on_table.ok()) return on_table.status();
      out.Append(*on_table);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Life cycle and small operations

TfrmDateTraffic::TfrmDateTraffic(QueryServerFactory factory) : factory_(std::move(factory)) {}

// The pointer is stored, not the object, so the reporter must outlive its use here.
// BuildReportData returns at once when it is null; the other methods use it without a test.
void TfrmDateTraffic::SetReporter(ReporterServices* reporter) { reporter_ = reporter; }

// Valid only after BuildReportData has copied the site type of the request. The comparison is
// exact, including case.
bool TfrmDateTraffic::Interactive() const { return profile_type_ == "Interactive"; }

// The message is joined as HTML and closed with a line break. Callers must escape whatever comes
// from outside, as the overload for a Status does with the status message.
void TfrmDateTraffic::AddError(std::string_view message) {
  error_text_ += message;
  error_text_ += kBr;
}

// Gives "Error: set default to: <message>" for the context "set default to". Only the status
// message is escaped; the context is meant to be a fixed text of the code.
void TfrmDateTraffic::AddError(const Status& status, std::string_view context) {
  std::string line = "Error: ";
  line += context;
  line += ": ";
  line += html::EscapeText(status.message());
  AddError(line);
}

// Turns a failed status into an error line and tells the caller whether to go on. Many callers
// ignore the answer on purpose of flow: a failed setting or closing command is reported and the
// next command still runs.
bool TfrmDateTraffic::Step(const Status& status, std::string_view what) {
  if (status.ok()) return true;
  AddError(status, what);
  return false;
}

// An empty text counts as all digits. Callers for which that matters must test for it, as
// SecondPassCondition does for an empty value and for a lone "-".
bool TfrmDateTraffic::IsAllDigits(std::string_view text) {
  for (char c : text)
    if (!ascii::IsDigit(c)) return false;
  return true;
}

// Takes the first item off the reporter's pending list: "a;b" returns "a" and leaves "b", and the
// next call returns "b" and leaves the list empty. An empty list also returns an empty text, so
// the result alone does not tell an empty item from the end.
std::string TfrmDateTraffic::NextListItem() {
  std::string& list = reporter_->Detail().pending_list;
  const std::size_t semi = list.find(';');
  std::string item;
  if (semi == std::string::npos) {
    item = list;
    list.clear();
  } else {
    item = list.substr(0, semi);
    list.erase(0, semi + 1);
  }
  return item;
}

// ---------------------------------------------------------------------------------------------
// Layouts and hand-over

void TfrmDateTraffic::LoadReportLayout(std::string_view name) {
  // Undoes a column choice made by SetReportColumns for an earlier report; from here the columns
  // come from the catalogue row.
  reporter_->Detail().explicit_columns = false;
  std::string key(name);
  if ((name == "Last Visitors Click Path" || name == "Last Spider Paths") &&
      !reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty())
    key += " Detail";
  // Kept before the lookup, so that WriteCatalogueReport can name the key that was not found. With
  // a drill-down the key of the two path reports differs from the report's name.
  layout_name_ = key;
  layout_row_ = reporter_->Layouts().FindByEmfname(key);
  if (layout_row_ == nullptr) {
    // An empty layout replaces the lists, so that no columns of the previous report remain when
    // the catalogue has no row.
    reporter_->ResetReportLists(ColumnLayout{});
    return;
  }
  const ReportLayoutRow& row = *layout_row_;
  reporter_->ResetReportLists({.heads = reporter_->StreamingCaption(text::Trimmed(row.col_head)),
                               .types = text::Trimmed(row.col_types),
                               .subtotal = row.sub_total,
                               .total_columns = text::Trimmed(row.tot_columns),
                               .names = text::Trimmed(row.col_names),
                               .widths = text::Trimmed(row.col_widths),
                               .alignments = text::Trimmed(row.col_align)});
  reporter_->Detail().detail_field = text::Trimmed(row.detail_on);
  reporter_->Detail().show_detail = row.show_detrep != 0;
  reporter_->Detail().use_groups = row.busegroups;
}

// Sets columns that are known only while the report is built, such as one per search engine. The
// catalogue row is still looked up, because WriteCatalogueReport takes titles and headings from
// it; a missing row is no error here but makes that later call fail.
void TfrmDateTraffic::SetReportColumns(std::string_view name, std::string_view heads,
                                       std::string_view names, std::string_view widths,
                                       std::string_view alignments, std::string_view types,
                                       std::string_view total_columns) {
  reporter_->Detail().explicit_columns = true;
  layout_name_ = std::string(name);
  layout_row_ = reporter_->Layouts().FindByEmfname(name);
  ColumnLayout layout{.heads = std::string(heads),
                      .types = std::string(types),
                      .subtotal = 0,
                      .total_columns = std::string(total_columns),
                      .names = std::string(names),
                      .widths = std::string(widths),
                      .alignments = std::string(alignments)};
  if (layout_row_ != nullptr) {
    // Total columns given in the catalogue go before those of the caller; the argument serves when
    // the row leaves them blank or there is no row.
    if (const std::string own = text::Trimmed(layout_row_->tot_columns); !own.empty())
      layout.total_columns = own;
    layout.subtotal = layout_row_->sub_total;
    reporter_->Detail().detail_field = text::Trimmed(layout_row_->detail_on);
  }
  reporter_->ResetReportLists(layout);
  // Follows the reset of the lists and switches off both detail flags that BuildReportData had
  // turned on.
  reporter_->Detail().show_detail = false;
  reporter_->Detail().show_detail2 = false;
}

// Writes the page for the layout chosen last by LoadReportLayout or SetReportColumns, so one of
// them must have run. Returns whether the page itself was written; the result of the detail
// section is not part of the answer.
bool TfrmDateTraffic::WriteCatalogueReport() {
  // Set even when the layout is missing and nothing gets written.
  ran_ = true;
  if (layout_row_ == nullptr) {
    AddError("Error: the report catalogue has no layout row for " + html::EscapeText(layout_name_));
    return false;
  }
  const ReportLayoutRow& row = *layout_row_;
  const bool written = reporter_->BuildReportPage({.value_column = text::Trimmed(row.hits_desc),
                                                   .title = text::Trimmed(row.emfname),
                                                   .page_option = row.show_as_norm,
                                                   .bottom_title = text::Trimmed(row.bot_title),
                                                   .left_title = text::Trimmed(row.left_title),
                                                   .chart = Chart::kNone,
                                                   .chart_name = text::Trimmed(row.emfname),
                                                   .heading = text::Trimmed(row.descript)});
  // The second section is added only to a page that was written and is not limited to one section.
  // It gets no query of its own.
  if (written && !reporter_->Detail().single_section) {
    reporter_->WriteReportSection({.query = std::nullopt,
                                   .left_title = text::Trimmed(row.left_title),
                                   .value_field = text::Trimmed(row.left_title),
                                   .section_name = shared::RemoveSpaces(row.emfname) + "Detail",
                                   .chart = Chart::kDetail,
                                   .key_column = "Filename"});
  }
  return written;
}

// ---------------------------------------------------------------------------------------------
// BuildReportData

void TfrmDateTraffic::BuildReportData(std::string_view name, std::string_view /*second_name*/) {
  if (reporter_ == nullptr) return;
  // 1-3: reset every piece of the previous report.
  totals_query_.Clear();
  reporter_->Detail().busy = false;
  // Assumes data until a totals query says otherwise, so a report that runs no totals is not taken
  // for an empty one.
  reporter_->Totals().has_data = true;
  reporter_->Paging().chart_row_limit = 2000;
  reporter_->Detail().show_detail = true;
  reporter_->Detail().show_detail2 = true;
  query_mode_ = "Query1";
  extra_argument2_.clear();
  reporter_->Detail().extra_heading.clear();
  reporter_->Detail().error_series_colour.reset();
  match_by_substring_ = false;
  error_text_.clear();
  no_paging_ = false;
  value_kind_ = "string";
  extra_argument_.clear();
  select_aggregates_.clear();
  select_keys_.clear();
  from_where_.Clear();
  having_.clear();
  group_list_.clear();
  order_list_.clear();
  comparison_select_.Clear();
  comparison_sum_array_.Clear();
  comparison_sum_cursor_.Clear();
  ran_ = false;
  has_result_ = false;
  general_text_.clear();
  world_map_.clear();
  built_query_.Clear();
  last_runner_ = RunnerQueries{};
  // 4-5
  LoadReportLayout(name);
  reporter_->Detail().detail_counter = 0;
  // The result source is closed before its tables are deleted, so that none of them is still open
  // through it.
  reporter_->Results().Close();
  reporter_->DeleteResultTables();
  // 6
  reporter_->Request().query_pieces[QueryPieces::kReportName] = SqlFragment(std::string(name));
  reporter_->Request().query_pieces[QueryPieces::kReportTarget] = SqlFragment(std::string(name));
  // By default the target piece is the full name. If the name holds "target", it is cut to start
  // there: for "Pages target 7" the report name stays whole and the target piece is "target 7".
  if (const std::size_t at = name.find("target"); at != std::string_view::npos)
    reporter_->Request().query_pieces[QueryPieces::kReportTarget] =
        SqlFragment(text::Trimmed(name.substr(at)));
  // 7
  profile_type_ = reporter_->Request().site_type;
  reporter_->Request().query_pieces[QueryPieces::kScratch].Clear();
  // These two replace what LoadReportLayout has just taken from the catalogue row, so the order
  // matters: moving the layout call below them would change which values hold.
  reporter_->Detail().show_detail = true;
  reporter_->Detail().detail_field = "filename";
  totals_ = EngineTotals{};
  // 8
  if (reporter_->Request().query_pieces[QueryPieces::kDateTimeRange].empty()) return;
  // 9
  reporter_->SendProgress("Creating Report " + std::string(name), 0, 0);

  // Stands behind the test for a day range, so without a range even these pages are not written.
  // True means that the page is done and no query is needed.
  if (RunNoQueryReport(name)) return;

  reporter_->Detail().detail_field = "Filename";
  reporter_->Detail().report_from_query = true;
  // Set in advance: the runner takes it back when the totals are all zero or the result table
  // cannot be opened. The runner opens the table for the page only while this flag is set.
  has_result_ = true;

  const bool drill = !reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty();
  // The same name can have different definitions, chosen by profile type and by whether a
  // drill-down is active.
  const ReportDef* row = FindReport(name, Interactive(), drill);
  if (row == nullptr) {
    // A report of the catalogue without a variant for this profile type writes no page; a name
    // that no branch knows gets the "under construction" page.
    if (!IsCatalogueReport(name)) WriteUnderConstruction(name);
    return;
  }
  // The first three families share one builder that works from the name. The next three are driven
  // by the definition row itself, which may point to one following page; a further link on that
  // second row is not followed.
  switch (row->family) {
    case Family::kActivity:
    case Family::kWatchGroup:
    case Family::kGeneral:
      BuildActivityReport(name);
      return;
    case Family::kSkeleton:
    case Family::kComparison:
    case Family::kCrossTab:
      RunCatalogueRow(*row);
      if (row->next_page != nullptr) RunCatalogueRow(*row->next_page);
      return;
    case Family::kNoQuery:
      return;  // handled above ("No Referer Info" with referrer information falls through)
  }
}

// Writes the pages that need no command server and returns true when the name is one of them. "No
// Referer Info" belongs here only while the request has no referrer information; otherwise the
// caller goes on and looks for a definition.
bool TfrmDateTraffic::RunNoQueryReport(std::string_view name) {
  const bool plain = (name == "No Referer Info" && !reporter_->Request().referrer_info) ||
                     name == "Summary Statistics" || name == "All Reports";
  if (plain) {
    reporter_->BuildReportPage(
        {.value_column = "Hits", .title = std::string(name), .page_option = page_option_off_});
    return true;
  }
  // The blank belongs to the pattern, so a report called just "Overview" does not match.
  if (text::Contains(name, " Overview")) {
    // Searched by description, not by report name as in LoadReportLayout. Without such a row the
    // name itself becomes the heading.
    const ReportLayoutRow* content = reporter_->Layouts().FindByDescript(name);
    reporter_->BuildReportPage(
        {.value_column = "Hits",
         .title = std::string(name),
         .page_option = page_option_off_,
         .heading = content ? text::Trimmed(content->descript) : std::string(name)});
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Connection and the query runner

Result<std::string> TfrmDateTraffic::DataFolder() const {
  const ReportRequestState& request = reporter_->Request();
  // The folder travels as a quoted text in the command; a name with a quote cannot name one.
  if (request.profile.find('"') != std::string::npos)
    return Status::Refused("the profile name holds a double quote: " + request.profile);
  // Checks the location in three steps: the name must be free of quotes, the folders must resolve,
  // and the Data folder must exist. The caller puts the result between double quotes in a command.
  auto folders = shared::ResolveSiteFolders(request.base_folder, request.profile);
  if (!folders.ok()) return folders.status();
  // With an error code the test does not throw; a folder that cannot be examined is reported like
  // one that is absent.
  std::error_code ec;
  if (!std::filesystem::is_directory(folders->data, ec))
    return Status::NotFound("the profile " + request.profile + " has no Data folder");
  return folders->data.string();
}

// Opens a new session in the profile's Data folder. True does not promise a connection: it also
// comes back when no server could be made or the folder could not be set, with the error recorded.
// Callers must therefore test server_ as well. False means a bad profile folder, or no server in
// an unattended run.
bool TfrmDateTraffic::CreateLocalOrvClass() {
  totals_ = EngineTotals{};
  // The earlier session is ended first, so at most one server is held at a time, and server_ is
  // null on every path that fails below.
  ReleaseServer();
  auto folder = DataFolder();
  if (!folder.ok()) {
    AddError(folder.status(), "the profile folder");
    return false;
  }
  auto server =
      factory_ ? factory_() : Result<std::unique_ptr<QueryServer>>(Status::NotFound("no server"));
  if (!server.ok() || *server == nullptr) {
    // An unattended run writes to the log and stops. Otherwise the message goes into the page text
    // and the caller continues, to be stopped by its own test of server_.
    if (reporter_->Request().unattended) {
      reporter_->Log("Error: Could not create orvfox8000 class");
      return false;
    }
    AddError("Error: Could not create imyOrvClass in CreateLocalOrvClass");
    if (!server.ok()) AddError(server.status(), "the command server");
    return true;  // goes on without a connection; the runner reports it
  }
  server_ = std::move(*server);
  // The folder is that of an existing profile inside the base folder, checked above.
  if (!Step(server_->RunCommand(SqlFragment("set default to \"" + *folder + "\"")),
            "set default to")) {
    // A session that does not stand in the profile's folder is dropped, because table names
    // without a path would be looked up somewhere else.
    ReleaseServer();
    return true;
  }
  // Makes "." the decimal sign whatever the regional settings are, so that numbers passed as text
  // can be read back. A failure in these three commands is reported but does not end the session.
  Step(server_->RunCommand(SqlFragment("set sysformats on")), "set sysformats on");
  Step(server_->RunCommand(SqlFragment("set point to \".\"")), "set point to");
  Step(server_->RunCommand(SqlFragment("set sysformats off")), "set sysformats off");
  return true;
}

void TfrmDateTraffic::ReleaseServer() { server_.reset(); }

// Opens a session and runs the queries on it. The comparison texts are cleared in between, so a
// report that fills them with BuildEngineComparison must open the session itself and call
// RunOnOpenConnection; through this method its comparison would be lost.
bool TfrmDateTraffic::RunReportQuery(const SqlFragment& totals, std::string_view pass_column,
                                     std::string_view pass_table, const SqlFragment& second_pass,
                                     const SqlFragment& main) {
  if (!CreateLocalOrvClass()) return false;
  comparison_select_.Clear();
  comparison_sum_array_.Clear();
  comparison_sum_cursor_.Clear();
  return RunOnOpenConnection(totals, pass_column, pass_table, second_pass, main);
}

// Turns the reporter's page and group bounds, which count from 1, into the numbers the server
// calls expect. The later rules override the earlier ones, so their order matters.
TfrmDateTraffic::Paging TfrmDateTraffic::ComputePaging() const {
  Paging p;
  // For a page size of 20, page start 1 gives start 0 and count 20; page start 21 gives start 20
  // and count 21, one row more on every page after the first.
  p.start = static_cast<double>(reporter_->Paging().page_start - 1);
  p.count = static_cast<double>(reporter_->Paging().page_size +
                                (reporter_->Paging().page_start != 1 ? 1 : 0));
  p.first = static_cast<double>(reporter_->Paging().group_start);
  p.last = static_cast<double>(reporter_->Paging().group_end +
                               (reporter_->Paging().group_start != 1 ? 1 : 0));
  // Replaces paging by one block of up to 3000 rows. The group bounds set here still pass through
  // the next rule: without groups they end as -1, with groups the 0 is raised to 1.
  if (no_paging_) {
    p.start = 0;
    p.count = 3000;
    p.first = 0;
    p.last = 3000;
  }
  // -1 in both bounds stands for a report without groups. With groups neither bound may fall below
  // 1.
  if (!reporter_->Detail().use_groups) {
    p.first = -1;
    p.last = -1;
  } else {
    p.first = std::max(p.first, 1.0);
    p.last = std::max(p.last, 1.0);
  }
  const std::string report(reporter_->Request().query_pieces[QueryPieces::kReportName].text());
  // A drill-down shows its rows on one page, up to 3000, except for the four reports named here,
  // which keep their paging. The group bounds are left as they are.
  if (!reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty() &&
      report != "Referer Page" && report != "Country" && report != "Conversion Summary" &&
      report != "Search Engine and Phrase") {
    p.start = 0;
    p.count = 3000;
  }
  return p;
}

SqlFragment TfrmDateTraffic::SecondPassCondition(std::string_view column,
                                                 std::string_view result_column) {
  SqlFragment cond;
  const ResultRows& rows = reporter_->Results().Rows();
  // The column is looked up in the result table, so that table must be open. A column that is not
  // there gives an empty condition, which the caller turns into one that matches nothing.
  const int col = rows.ColumnIndex(result_column);
  if (col < 0) return cond;
  int taken = 0;
  // The limit counts values taken, not rows read, so a skipped row does not use up one of the ten
  // places.
  for (std::size_t r = 0; r < rows.rows.size() && taken < 10; ++r) {
    const CellValue& cell = rows.rows[r][static_cast<std::size_t>(col)];
    SqlFragment test;
    if (value_kind_ == "integer") {
      // Integers are parsed as integers; a value that is none is left out.
      const std::string text = text::Trimmed(CellText(cell));
      // "-12" and "12" pass; an empty text, "-" and "12.0" are skipped. The first test also
      // protects front(), which needs at least one character.
      if (text.empty() ||
          !IsAllDigits(text.front() == '-' ? std::string_view(text).substr(1) : text) ||
          text == "-")
        continue;
      test.Append(std::string(column) + " = ");
      test.AppendParam(static_cast<std::int64_t>(std::stoll(text)));
    } else if (match_by_substring_) {
      // at() gives the position of the first text within the second and 0 when it is not found, so
      // this keeps rows whose column contains the value anywhere.
      test.Append("at(");
      test.AppendParam(std::string(ascii::TrimRight(CellText(cell))));
      test.Append(", " + std::string(column) + ") > 0");
    } else {
      // Leading blanks are part of a key (right-aligned indexes); trailing ones never count.
      test.Append(std::string(column) + " == ");
      test.AppendParam(std::string(ascii::TrimRight(CellText(cell))));
    }
    // Two values give "((test) or (test))". The outer pair holds the alternatives together,
    // because the caller joins the condition with " and " and the last alternatives would
    // otherwise escape the other conditions.
    cond.Append(taken == 0 ? "((" : " or (");
    cond.Append(test);
    cond.Append(")");
    ++taken;
  }
  if (taken > 0) cond.Append(")");
  return cond;
}

// Needs the session from CreateLocalOrvClass and always ends it, so each run needs a new one.
// Totals come first, then the main query, the comparison and the daily rows; the result table is
// opened for the page last. False is returned only without a session or when the main query
// failed; other failures are just recorded.
bool TfrmDateTraffic::RunOnOpenConnection(const SqlFragment& totals, std::string_view pass_column,
                                          std::string_view pass_table,
                                          const SqlFragment& second_pass, const SqlFragment& main) {
  // Keeps a copy of the queries of this run; the daily query is added below once its condition is
  // known.
  last_runner_ = {totals, std::string(pass_column), std::string(pass_table), second_pass, main};
  if (server_ == nullptr) {
    AddError("Error: imyOrvClass = nil");
    return false;
  }
  // 2. Deleted records are never counted: the server is told to hide them.
  const std::string result_table = reporter_->GetResultTable();
  Step(server_->RunCommand(SqlFragment("set deleted on")), "set deleted on");
  // Set before any query has run; a failed main query or totals that are all zero take it back.
  ran_ = true;
  reporter_->Totals().has_data = true;
  bool main_failed = false;

  // 3. Totals.
  const SqlFragment* totals_query = nullptr;
  // In the "Query2" mode the totals argument is not a totals query but the first of the two
  // queries for BuildResultTable2. The totals then come from totals_query_, which also serves in
  // the other mode when the argument is empty.
  if (!totals.empty() && query_mode_ != "Query2")
    totals_query = &totals;
  else if (!totals_query_.empty())
    totals_query = &totals_query_;
  bool totals_ran = false;
  if (totals_query != nullptr) {
    auto got = server_->RunTotals(*totals_query);
    if (got.ok()) {
      totals_ran = true;
      totals_.hits = got->hits;
      totals_.page_views = got->page_views;
      totals_.clients = got->clients;
      totals_.nkb = got->nkb;
      totals_.cost = got->cost;
      totals_.revenue = got->revenue;
      // A slot without a value is skipped and keeps what it had. A filled one is stored by
      // position and, if its column name is known, also in the named field: a column "Orders"
      // fills both further[i] and orders.
      for (std::size_t i = 0; i < totals_.further.size(); ++i) {
        if (!got->further[i]) continue;
        totals_.further[i] = *got->further[i];
        if (std::optional<std::int64_t>* named = NamedTotal(totals_, got->further_names[i]))
          *named = *got->further[i];
      }
      // One positive sum is enough. Cost, revenue and the further totals after the first do not
      // count, so a report with only those is treated as empty.
      reporter_->Totals().has_data = totals_.hits > 0 || totals_.page_views > 0 ||
                                     totals_.clients > 0 || totals_.nkb > 0 ||
                                     totals_.further[0] > 0;
    } else {
      // The main query still runs. Since totals_ran stays false, the report is not taken for empty
      // either.
      AddError(got.status(), "the totals query");
    }
  }

  // 4. The value lookup of the page writer.
  if (reporter_->Detail().value_lookup_flag1 && reporter_->Detail().value_lookup_flag2) {
    // A text of digits is a key whose text the server looks up; any other text is already what
    // should be shown.
    if (IsAllDigits(reporter_->Detail().value_lookup_text)) {
      auto text = server_->LookupText(reporter_->Detail().value_lookup_text);
      if (text.ok())
        reporter_->Detail().display_text = *text;
      else
        AddError(text.status(), "the value lookup");
    } else {
      reporter_->Detail().display_text = text::Trimmed(reporter_->Detail().value_lookup_text);
    }
    // On a drill-down the raw text stands in when the lookup gave nothing, so the page still names
    // what it is about.
    if (!reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty() &&
        reporter_->Detail().display_text.empty())
      reporter_->Detail().display_text = text::Trimmed(reporter_->Detail().value_lookup_text);
  }

  // 5-6. Paging and the main query.
  const Paging p = ComputePaging();
  // Runs even when the totals were all zero; that result is dropped only at the end.
  if (!main.empty()) {
    if (query_mode_ != "Query2") {
      if (!Step(server_->BuildResultTable(main, result_table, p.start, p.count, p.first, p.last,
                                          extra_argument_),
                "the report query")) {
        ran_ = false;
        main_failed = true;
      }
    } else {
      // The group bounds go in one lower than for the other call: groups 1 to 10 are passed as 0
      // and 9.
      if (!Step(
              server_->BuildResultTable2(totals, main, result_table, p.start, p.count, p.first - 1,
                                         p.last - 1, extra_argument_, extra_argument2_),
              "the report query")) {
        ran_ = false;
        main_failed = true;
      } else {
        // Here an accepted call is not enough. The table must also exist, or the page would have
        // nothing to open.
        auto exists = reporter_->Results().Exists(result_table);
        if (!exists.ok() || !*exists) {
          ran_ = false;
          main_failed = true;
          AddError("Error: the report query wrote no result table");
        }
      }
    }
  }

  // 7. Comparison.
  if (!comparison_select_.empty()) {
    // No totals of an earlier report stay behind when this comparison gives none.
    reporter_->Totals().comparison_totals.fill(0);
    // Cleared before the test for rows, so the zeros also hold when the comparison is skipped or
    // fails.
    reporter_->Totals().comparison_sum = 0;
    // eof() speaks of the selected work area, so QCUR is selected and set to its first row before
    // the question. An empty QCUR then answers "True" and the comparison is left out.
    Step(server_->RunCommand(SqlFragment("SELECT QCUR")), "SELECT QCUR");
    Step(server_->RunCommand(SqlFragment("GO TOP")), "GO TOP");
    auto eof = server_->Evaluate("eof()");
    if (!eof.ok()) {
      AddError(eof.status(), "eof()");
    } else if (*eof != "True") {
      if (Step(server_->BuildComparison(comparison_select_, comparison_sum_cursor_,
                                        comparison_sum_array_, result_table, p.start, p.count),
               "the comparison query")) {
        // Reads Cols1 to Cols8 from the session, so this must come before memory and data are
        // cleared. A total that cannot be read counts as 0 and leaves an error line.
        for (int i = 1; i <= 8; ++i) {
          auto v = server_->Evaluate("Cols" + std::to_string(i));
          double value = 0;
          if (v.ok())
            value = CellNumber(CellValue(*v));
          else
            AddError(v.status(), "the comparison totals");
          reporter_->Totals().comparison_totals[static_cast<std::size_t>(i - 1)] = value;
          reporter_->Totals().comparison_sum += value;
        }
      }
    }
    Step(server_->RunCommand(SqlFragment("SELECT QCUR")), "SELECT QCUR");
  }

  // 8.
  Step(server_->RunCommand(SqlFragment("close data")), "close data");

  // 9. Second pass: the daily rows of the first ten result rows.
  if (!second_pass.empty() && ran_ && !(totals_ran && !reporter_->Totals().has_data)) {
    // Opened here only to read the key values for the condition; it is closed after the daily
    // query and opened again for the page once the server is gone.
    Status opened = reporter_->Results().Open(result_table);
    if (!opened.ok()) {
      AddError(opened, "the result table");
    } else {
      SqlFragment daily = second_pass;
      // Without a pass column the daily query keeps every day of the period.
      if (!pass_column.empty()) {
        // The argument called pass_table is used as the name of a column of the result table,
        // while pass_column is the column tested in the daily query.
        SqlFragment cond = SecondPassCondition(pass_column, pass_table);
        // No rows: the daily table is made, but empty.
        if (cond.empty()) cond = SqlFragment("(1 = 0)");
        // The condition has to stand inside the WHERE part, so it goes before the first of these
        // clauses that is found, tried in this order, and at the end if none is there. As it
        // begins with " and ", the daily query must already have a condition for it to follow.
        SqlFragment piece = SqlFragment(" and ") + cond + " ";
        if (!daily.InsertBefore("GROUP BY", piece) && !daily.InsertBefore("ORDER BY", piece) &&
            !daily.InsertBefore("into ", piece))
          daily.Append(piece);
      }
      last_runner_.daily = daily;
      Step(server_->RunCommand(daily), "the daily query");
      reporter_->Results().Close();
    }
  }

  // 10.
  Step(server_->RunCommand(SqlFragment("clear memory")), "clear memory");
  Step(server_->RunCommand(SqlFragment("close databases")), "close databases");
  Step(server_->RunCommand(SqlFragment("close all")), "close all");
  // The server is released before the result table is opened for the page, so the session no
  // longer holds any of the data at that point.
  ReleaseServer();

  // 11.
  if (totals_ran && !reporter_->Totals().has_data) {
    // Zero totals turn off both flags, so no table is opened, yet the method still returns true:
    // an empty report is not a failure.
    ran_ = false;
    has_result_ = false;
  }
  if (has_result_ && ran_) {
    Status opened = reporter_->Results().Open(result_table);
    if (!opened.ok()) {
      AddError(opened, "the result table");
      has_result_ = false;
    }
    // Reset only now, because ComputePaging has already used it for this run.
    reporter_->Detail().use_groups = false;
  }
  return !main_failed;
}

// Fallback for a report that has no open result: the same query gives the totals and a result
// table of a single row. When the runner has already left a result, nothing is done and true is
// returned.
bool TfrmDateTraffic::RunSummaryLine(const SqlFragment& query) {
  if (ran_ && has_result_) return true;
  // Opening the session also resets totals_, so nothing of the earlier run is mixed in. The second
  // test is needed because the first can succeed without a server.
  if (!CreateLocalOrvClass() || server_ == nullptr) return false;
  Step(server_->RunCommand(SqlFragment("set deleted on")), "set deleted on");
  const std::string table = reporter_->GetResultTable();
  bool ok = false;
  auto got = server_->RunTotals(query);
  if (!got.ok()) {
    AddError(got.status(), "the summary line");
  } else {
    totals_.hits = got->hits;
    totals_.page_views = got->page_views;
    totals_.clients = got->clients;
    totals_.nkb = got->nkb;
    const bool has_sums =
        totals_.hits > 0 || totals_.page_views > 0 || totals_.clients > 0 || totals_.nkb > 0;
    reporter_->Totals().has_data = has_sums;
    // Start 0 and count 1 ask for one row, and -1 twice for no groups. When all sums are zero no
    // table is built; that counts as success, but both flags end up false.
    ok = !has_sums ||
         Step(server_->BuildResultTable(query, table, 0, 1, -1, -1, ""), "the summary line");
    ran_ = has_result_ = has_sums && ok;
  }
  // As in the runner, the session is closed and released before the table is opened for the page.
  Step(server_->RunCommand(SqlFragment("close all")), "close all");
  ReleaseServer();
  if (has_result_) {
    Status opened = reporter_->Results().Open(table);
    if (!opened.ok()) {
      AddError(opened, "the result table");
      ran_ = has_result_ = false;
      return false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// General summary

std::string TfrmDateTraffic::CreateFoxGeneral(const SqlFragment& main, const SqlFragment& week,
                                              const SqlFragment& hour, const SqlFragment& file) {
  // Defaults for every path that returns early, so the page never shows figures of an earlier
  // call.
  general_text_.clear();
  general_ratio_ = "0";
  general_once_ = "0";
  general_more_ = "0";
  const bool unattended = reporter_->Request().unattended;
  reporter_->Request().unattended = false;  // both messages go to the error text here
  // Remembers where new messages will begin, so that the headline below can be put in front of the
  // details that the failed opening has added.
  const std::size_t before = error_text_.size();
  CreateLocalOrvClass();
  reporter_->Request().unattended = unattended;
  // The return value of the opening call is ignored, and this test covers all its failures. If it
  // left no message, the headline is added alone.
  if (server_ == nullptr) {
    if (error_text_.size() == before)
      AddError("Error: Could not create imyOrvClass in CreateFoxGeneral");
    else
      error_text_.insert(before, "Error: Could not create imyOrvClass in CreateFoxGeneral<BR>");
    return {};
  }
  auto got = server_->MyGetGeneral(main, week, hour, file);
  if (!got.ok()) {
    AddError("Error: Could not call imyOrvClass.MyGetGeneral");
    AddError(got.status(), "MyGetGeneral");
  } else {
    const GeneralTotals& g = *got;
    const std::string& hits = g[0];
    const std::string& page_views = g[1];
    const std::string& clients = g[2];
    const std::string& kb = g[3];
    const std::string& unique = g[4];
    const double uniq = CellNumber(CellValue(unique));
    // Clients per unique client, rounded to a whole number: 25 clients and 10 unique give 2.5 and
    // so "3". Without unique clients the ratio is 0 and nothing is divided by zero.
    const double ratio = uniq > 0 ? CellNumber(CellValue(clients)) / uniq : 0.0;
    general_ratio_ = std::to_string(std::llround(ratio));
    // The parts follow each other without separators, as in
    // "Hits:120Pageviews:40clients:25nkb:300uniq:10", so whoever splits the text must search for
    // the labels, case included.
    general_text_ = "Hits:" + hits + "Pageviews:" + page_views + "clients:" + clients +
                    "nkb:" + kb + "uniq:" + unique;
    // An empty value leaves the "0" set at the start.
    if (!g[7].empty()) general_once_ = g[7];
    if (!g[8].empty()) general_more_ = g[8];
  }
  Step(server_->RunCommand(SqlFragment("clear memory")), "clear memory");
  Step(server_->RunCommand(SqlFragment("close data")), "close data");
  Step(server_->RunCommand(SqlFragment("close all")), "close all");
  ReleaseServer();
  return general_text_;
}

// ---------------------------------------------------------------------------------------------
// Search-engine comparison

bool TfrmDateTraffic::BuildEngineComparison(std::string_view name, std::string_view key_column,
                                            std::string_view sum_column,
                                            const SqlFragment& engine_list) {
  // Turns the rows of QCUR, one per phrase and engine, into one row per phrase with a column for
  // each of up to seven engines and one for the rest. It only prepares the texts and the report
  // columns; RunOnOpenConnection runs them later in the same session. The session must already be
  // open, since the engine names are read first.
  const bool money = name == "Revenue by Search Phrase" || name == "Cost by Search Phrase";
  const bool with_file = name == "Compare Search Engines2";
  const std::string g(key_column);
  const std::string u(sum_column);
  std::string heads = "Rank;Search Phrase;Total";
  std::string types = money ? "c;c;$;$;$" : "c;c;n;n;n";
  std::string aligns = "left;left";
  std::string widths = "20;";
  std::string names = "Rank;" + g + ";" + u;
  if (with_file) {
    types = "c;c;c;n;n;n";
    aligns = "left;left;left";
    names = "Rank;" + g + ";Filename;" + u;
  }
  if (server_ == nullptr) {
    AddError("Error: imyOrvClass = nil");
    return false;
  }
  auto lines = server_->QueryToLines(engine_list);
  if (!lines.ok()) {
    AddError(lines.status(), "the search engine list");
    return false;
  }
  std::vector<std::string> engines;
  for (const std::string& line : *lines) {
    // The engine name is the second column of the list ("MyHits,SearchEng").
    std::string_view v(line);
    // A line without a tab is taken whole as the name.
    if (const std::size_t tab = v.find('\t'); tab != std::string_view::npos) v = v.substr(tab + 1);
    const std::string e = text::Trimmed(v);
    if (!e.empty()) engines.push_back(e);
    // Seven names at most, in the order of the list. Blank names are not stored and take no place.
    if (engines.size() == 7) break;
  }
  // First step: QCUR is summed per phrase and engine into QCUR2. From that the array query makes
  // the totals over all phrases, and the cursor query makes QCUR3 with one row per phrase, the
  // largest total first.
  comparison_select_ = SqlFragment("SELECT " + g + (with_file ? ",filename" : "") +
                                   ",SearchEng,sum(" + u + ") clients,sum(" + u + ") TotClients  ");
  comparison_sum_array_ = SqlFragment("SELECT ");
  comparison_sum_cursor_ =
      SqlFragment("SELECT " + g + ", sum(Clients) Clients,sum(TotClients) TotClients2,");
  SqlFragment tests;
  // Always makes Col1 to Col7, because the later queries sum all seven by name. With two engines,
  // Col3 to Col7 are constant zeros and get neither heading nor name, so they do not show in the
  // report.
  for (int i = 1; i <= 7; ++i) {
    const std::string col = "Col" + std::to_string(i);
    if (static_cast<std::size_t>(i) <= engines.size()) {
      const std::string& e = engines[static_cast<std::size_t>(i - 1)];
      comparison_select_.Append(",IIF(SearchEng == ");
      // The engine name is data and travels as a bound value. It is bound twice, here and in the
      // tests for the rest, which are appended after the loop so that values and placeholders keep
      // the same order.
      comparison_select_.AppendParam(e);
      comparison_select_.Append(", sum(" + u + "), 0.00) AS " + col);
      if (!tests.empty()) tests.Append(" .or. ");
      tests.Append("(SearchEng == ");
      tests.AppendParam(e);
      tests.Append(")");
      heads += ";" + e;
      names += ";" + col;
    } else {
      comparison_select_.Append(", 0.00 AS " + col);
    }
    types += money ? ";$" : ";n";
    aligns += ";right";
    widths += ";70";
    const std::string sum = std::string(i > 1 ? "," : "") + " sum(" + col + ") " + col;
    comparison_sum_array_.Append(sum);
    comparison_sum_cursor_.Append(sum);
  }
  // Col8 collects the engines that match none of the tests. Without engines there would be no
  // tests to negate, so the column is left out. For engines A and B the headings are "Rank;Search
  // Phrase;Total;A;B;Other", with the page column added only to the names.
  if (!engines.empty()) {
    comparison_select_.Append(",IIF(.not.(");
    comparison_select_.Append(tests);
    comparison_select_.Append("),sum(" + u + "), 0.00) as Col8 ");
    heads += ";Other";
    names += ";Col8";
    comparison_sum_array_.Append(",sum(Col8) Col8 ");
    comparison_sum_cursor_.Append(",sum(Col8) Col8 ");
  }
  comparison_sum_array_.Append(" FROM QCUR2 into ARRAY qarr");
  comparison_sum_cursor_.Append(" FROM QCUR2 into cursor QCUR3 GROUP BY " + g +
                                " ORDER BY TotClients2 DESC");
  comparison_select_.Append(" FROM QCUR GROUP BY " + g + (with_file ? ",filename" : "") +
                            ",SearchEng ORDER BY TotClients desc INTO CURSOR QCUR2");
  // The rank, the phrase (and the page) stand before the sums: the summary rows' label goes under
  // the last of them.
  SetReportColumns(name, heads, names, widths, aligns, types, with_file ? "3" : "2");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Result routines

double TfrmDateTraffic::CountryClients(std::string_view code) {
  // Searches the open result from the top and returns the clients of the first row with this
  // country code. 0 means no clients, but also a closed result, a missing column or a code that is
  // not listed.
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen()) return 0;
  const ResultRows& rows = res.Rows();
  const int code_col = rows.ColumnIndex("countrycod");
  const int clients_col = rows.ColumnIndex("clients");
  if (code_col < 0 || clients_col < 0) return 0;
  const std::string want = ascii::Lower(code);
  for (const auto& row : rows.rows)
    if (text::Trimmed(CellText(row[static_cast<std::size_t>(code_col)])) == want)
      return CellNumber(row[static_cast<std::size_t>(clients_col)]);
  return 0;
}

// Writes the share of converted clients in percent into the Ratio column of each row: 5 converted
// of 200 clients give 2.5. Needs an open result that has both columns and otherwise does nothing.
void TfrmDateTraffic::ConversionRatio() {
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen()) return;
  const ResultRows& rows = res.Rows();
  const int clients = rows.ColumnIndex("Clients");
  const int converted = rows.ColumnIndex("Converted");
  if (clients < 0 || converted < 0) return;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const double c = CellNumber(rows.rows[r][static_cast<std::size_t>(clients)]);
    const double v = CellNumber(rows.rows[r][static_cast<std::size_t>(converted)]);
    // A row without clients gets 0 instead of a division by zero.
    const double ratio = c > 0 ? v / c * 100.0 : 0.0;
    Status s = res.SetNumber(r, "Ratio", ratio);
    if (!s.ok()) AddError(s, "the conversion ratio");
  }
}

// Fills BounceRate with clients divided by page views, in percent: 30 clients on 40 page views
// give 75. Like ConversionRatio it changes the open result in place and reports a failed write row
// by row.
void TfrmDateTraffic::BounceRatePass() {
  ResultSource& res = reporter_->Results();
  if (!res.IsOpen()) return;
  const ResultRows& rows = res.Rows();
  const int clients = rows.ColumnIndex("clients");
  const int views = rows.ColumnIndex("pageviews");
  if (clients < 0 || views < 0) return;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const double c = CellNumber(rows.rows[r][static_cast<std::size_t>(clients)]);
    const double pv = CellNumber(rows.rows[r][static_cast<std::size_t>(views)]);
    double rate = pv > 0 ? c / pv * 100.0 : 0.0;
    char buf[32];
    // Rounds to two decimals by way of text: 1 client on 3 page views becomes " 33.33" and is read
    // back as 33.33. The width of 6 only adds leading blanks, which strtod skips.
    std::snprintf(buf, sizeof buf, "%6.2f", rate);
    rate = std::strtod(buf, nullptr);
    Status s = res.SetNumber(r, "BounceRate", rate);
    if (!s.ok()) AddError(s, "the bounce rate");
  }
}

}  // namespace orv::report
