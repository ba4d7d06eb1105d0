/*
 * Stands in for the report runs with fixed answers: run operations return a not-yet status, and
 * page bodies get a short notice written through the page writer. The two copy methods do real
 * work, asking the writer for its html folder and passing it to the free functions of
 * page_resources.
 */
#include "reportserver/writer/report_runs.h"

#include "reportserver/writer/page_resources.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::writer {

Status RunsNotBuilt::WriteAllReports(TfrmReporter&) {
  return Status::NotYet("all-reports runs are not available yet");
}

Result<std::string> RunsNotBuilt::WriteOverviewPage(TfrmReporter&, std::string_view heading,
                                                    std::string_view, std::string_view) {
  return Status::NotYet("the overview page of " + std::string(heading) + " is not available yet");
}

Status RunsNotBuilt::DeliverReport(TfrmReporter&, std::int64_t schedule_number) {
  // Number 0 has to be answered before the not-yet status, or a run without delivery would count
  // as failed.
  if (schedule_number == 0) return Status::Ok();  // nothing to deliver
  return Status::NotYet("delivery of report runs is not available yet");
}

void RunsNotBuilt::WriteNoDetailPage(TfrmReporter& writer, std::string_view key) {
  writer.WritePageLine("<BR><center><B>No data was found for this report.</B></center><BR>");
  // The page end comes after the notice, so this method also finishes the page; the caller should
  // not write another end.
  writer.WritePageEnd(1, key);
}

void RunsNotBuilt::WriteAllReportsBody(TfrmReporter& writer) {
  writer.WritePageLine("<center>The list of all reports is not available yet.</center>");
}

void RunsNotBuilt::WriteOverviewGallery(TfrmReporter& writer, std::string_view) {
  writer.WritePageLine("<center>Overview pages are not available yet.</center>");
}

// The background attribute is returned even when the html folder can't be had, because only the
// copying depends on that folder. The writer:: prefix names the namespace, not the parameter, and
// is needed because the member hides the free function of the same name.
std::string RunsNotBuilt::CopyPageResources(TfrmReporter& writer) {
  auto html = writer.HtmlFolder();
  if (html.ok())
    writer::CopyPageResources(writer.request().base_folder, *html, writer.site().theme,
                              writer.request().asp_mode);
  return writer.RowColorAttr(0);
}

std::string RunsNotBuilt::CopySiteLogo(TfrmReporter& writer) {
  auto html = writer.HtmlFolder();
  if (!html.ok()) return {};
  return writer::CopySiteLogo(writer.request().base_folder, *html, writer.site().logo_name);
}

}  // namespace orv::writer
