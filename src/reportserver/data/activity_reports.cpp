// The time-activity reports, the watch groups and the general summary.

#include "base/ascii.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {

// Looks the report up first, so an unknown name leaves the old result tables and all flags as they
// were. After that the family decides: the general summary and the watch groups have runners of
// their own, the activity family goes on below, and a row of another family ends here with the
// result tables already deleted.
void TfrmDateTraffic::BuildActivityReport(std::string_view name) {
  const ReportDef* row = FindReport(name, Interactive());
  if (row == nullptr) return;
  reporter_->DeleteResultTables();
  reporter_->Detail().bandwidth_series = false;
  no_paging_ = true;
  value_kind_ = "string";
  LoadReportLayout(name);
  switch (row->family) {
    case Family::kGeneral:
      RunGeneralSummary(*row);
      return;
    case Family::kWatchGroup:
      RunWatchGroup(*row);
      return;
    case Family::kActivity:
      break;
    default:
      return;
  }
  // Switched off above for all families and on again for the activity reports alone.
  reporter_->Detail().bandwidth_series = true;
  auto from_where = FromWhere(*row);
  if (!from_where.ok()) {
    AddError(from_where.status(), "the report " + std::string(name));
    return;
  }
  from_where_ = *from_where;
  select_keys_ = std::string(row->keys);
  select_aggregates_ = std::string(row->aggregates);
  const SqlFragment main = MainQuery(*row, from_where_);
  // A failed run writes no page: the hand-over is reached only after a true result.
  if (!RunReportQuery(SqlFragment(), {}, {}, SqlFragment(), main)) return;
  HandOver(*row);
}

void TfrmDateTraffic::RunWatchGroup(const ReportDef& row) {
  auto from_where = FromWhere(row);
  if (!from_where.ok()) {
    AddError(from_where.status(), "the report " + std::string(row.name));
    return;
  }
  if (row.variant == Variant::kInteractive) {
    // Only the query text is built; nothing runs and no page is written.
    built_query_ = SqlFragment(
        "select DDate , sum(Clients) Clients,sum(Hits) Hits, sum(Hits) Hits, sum(PageViews) "
        "PageViews, "
        "sum(NKB) nkb  from ");
    // FromWhere ends its text with a blank, so the group clause can follow directly.
    built_query_.Append(*from_where);
    built_query_.Append("group by DDate");
    return;
  }
  from_where_ = *from_where;
  const SqlFragment main = MainQuery(row, from_where_);
  if (!RunReportQuery(SqlFragment(), {}, {}, SqlFragment(), main)) return;
  HandOver(row);
}

// Builds four queries, for the clients, the weekdays, the hours and the file totals, and gives
// them to CreateFoxGeneral together. The interactive variant takes its tables and conditions from
// the catalogue row and qualifies columns with Complete; the other one asks BuildTableList for its
// tables and takes the conditions from the request's pieces.
void TfrmDateTraffic::RunGeneralSummary(const ReportDef& row) {
  const bool interactive = row.variant == Variant::kInteractive;
  // Built for both variants, so an error in the row's template stops the summary even where the
  // text itself is not used.
  auto from_where = FromWhere(row);
  if (!from_where.ok()) {
    AddError(from_where.status(), "the report " + std::string(row.name));
    return;
  }
  const QueryPieces& qp = reporter_->Request().query_pieces;
  // Main: the distinct clients of the period.
  SqlFragment main(
      std::string(kSelectWord) +
      (interactive ? "count(distinct Complete.ip) TheCnt,Complete.ip,"
                   : "count(distinct ip) TheCnt,ip,") +
      (interactive
           ? "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews,sum(Complete.Clients) "
             "Clients,sum(Complete.nkb) NKB, sum(Complete.Clients) TheClients "
           : "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, "
             "sum(Clients) TheClients ") +
      std::string(kFromWord));
  if (interactive) {
    main.Append(*from_where);
  } else {
    auto list = reporter_->BuildTableList({"ip"});
    if (!list.ok()) {
      AddError(list.status(), "the report GeneralFirst");
      return;
    }
    main.Append(*list + " where ");
    main.Append(qp[QueryPieces::kDateTimeRange]);
  }
  // Grouping by ip gives one row per client address, with the sums of that address beside it.
  main.Append(std::string(kGroupWord) + (interactive ? "Complete.ip " : "ip ") +
              "into CURSOR MyCursor");

  const std::string hits = interactive ? "sum(Complete.Hits)" : "sum(Hits)";
  // The join with WeekDay replaces the day number by its description, and the descending order
  // puts the busiest day first. The hour query below works the same way with Hours.
  SqlFragment week(std::string(kSelectWord) + "Descript," + hits +
                   " MyHits from Complete, WeekDay where Complete.DOW = WeekDay.DOW and ");
  week.Append(qp[QueryPieces::kDateTimeRange]);
  week.Append(std::string(kGroupWord) + "Descript order by MyHits Desc into ARRAY WEEKARRAY");

  SqlFragment hour(std::string(kSelectWord) + "Descript," + hits +
                   " TheHits from Complete,Hours where Complete.dHour = Hours.dHour and ");
  hour.Append(qp[QueryPieces::kDateTimeRange]);
  hour.Append(std::string(kGroupWord) + "Descript order by TheHits Desc into ARRAY HOURARRAY");

  SqlFragment file;
  if (interactive) {
    file = SqlFragment(
        std::string(kSelectWord) +
        "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews,sum(Complete.Clients) "
        "Clients,sum(Complete.nkb) NKB, sum(Complete.Clients) TheClients " +
        std::string(kFromWord));
    file.Append(*from_where);
    file.Append(" into ARRAY TheArray2");
  } else {
    auto list = reporter_->BuildTableList({"FileStat", "FilNames"});
    if (!list.ok()) {
      AddError(list.status(), "the report GeneralFirst");
      return;
    }
    file =
        SqlFragment(std::string(kSelectWord) +
                    "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
                    "sum(PageViews) ThePage " +
                    std::string(kFromWord) + *list + " where FileStat.MyIndex = FilNames.MyIndex ");
    file.Append(qp[QueryPieces::kDrillDown]);
    // In FoxPro, a $ b is true when a occurs within b, so a file counts when its trimmed type is
    // found in the list of page types.
    file.Append(" and trim(filestat.filetype) $ ");
    file.Append(qp[QueryPieces::kPageTypes]);
    file.Append(" and PageViews <> 0 and ");
    file.Append(qp[QueryPieces::kDayRange]);
    file.Append(" into ARRAY TheArray2");
  }
  // Reached only when all the texts could be built; an error above returns before anything is run
  // here.
  CreateFoxGeneral(main, week, hour, file);
}

}  // namespace orv::report
