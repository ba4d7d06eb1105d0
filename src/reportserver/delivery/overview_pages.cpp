#include "reportserver/delivery/overview_pages.h"

#include <exception>
#include <system_error>

#include "base/ascii.h"
#include "reportserver/delivery/all_reports.h"
#include "reportserver/writer/chart_images.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/file_helpers.h"
#include "shared/html/html_out.h"

namespace orv::delivery {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOverview = " Overview";

bool UnderHeading(const MenuEntry& entry, std::string_view heading) {
  return ascii::Trim(entry.heading) == heading;
}

// The entries of the overview's heading that serve the profile.
std::vector<const MenuEntry*> HeadingEntries(const writer::TfrmReporter& writer,
                                             const std::vector<MenuEntry>& catalogue,
                                             std::string_view heading) {
  std::vector<const MenuEntry*> entries;
  for (const MenuEntry& entry : catalogue)
    if (UnderHeading(entry, heading) &&
        IsReportForProfile(entry, writer.site().profil_type, writer.site().site_type))
      entries.push_back(&entry);
  return entries;
}

// The reports of a heading whose page gives no chart of its own to an overview.
bool HasNoOverviewChart(std::string_view name) {
  return name == "Summary Statistics" || name == "Pages by IP User" ||
         name == "Pages by Auth User" || name == "All Reports";
}

// The overview charts of one report that exist in the folder: its chart, then its detail chart
// (never the general detail chart).
std::vector<std::string> GalleryImagesOf(const writer::TfrmReporter& writer, const MenuEntry& entry,
                                         const fs::path& folder) {
  std::vector<std::string> images;
  const std::string& stamp = writer.request().session_stamp;
  const std::string& type = writer.site().image_type;
  std::error_code ec;
  // The chart step writes its files lower-cased (the session stamp too).
  const std::string chart = ascii::Lower(
      writer::ChartImageName(entry.descript, writer::ChartImage::kOverview, stamp, type));
  if (fs::is_regular_file(folder / chart, ec)) images.push_back(chart);
  const std::string detail = ascii::Lower(
      writer::ChartImageName(entry.descript, writer::ChartImage::kDetail, stamp, type));
  if (detail.find("generaldetail") == std::string::npos && fs::is_regular_file(folder / detail, ec))
    images.push_back(detail);
  return images;
}

}  // namespace

std::string OverviewHeading(std::string_view overview_name) {
  const std::size_t at = overview_name.find(kOverview);
  return std::string(ascii::Trim(overview_name.substr(0, at)));
}

Result<std::string> WriteOverviewPage(writer::TfrmReporter& writer,
                                      const std::vector<MenuEntry>& catalogue,
                                      StatusChannel& channel, std::string_view overview_name,
                                      std::string_view theme, std::string_view language,
                                      const std::function<Status()>& write_index_pages) {
  writer.LoadSiteSettings(language);
  const std::string heading = OverviewHeading(overview_name);
  const std::vector<const MenuEntry*> entries = HeadingEntries(writer, catalogue, heading);
  const auto count = static_cast<std::int64_t>(entries.size());
  channel.SendReportCount(count);
  channel.SendReportNumber(0);
  writer::WriterRequest& rq = writer.request();
  rq.overview_images = true;
  if (!rq.asp_mode)
    if (auto html = writer.HtmlFolder(); html.ok()) shared::DeletePngFiles(*html);

  // The charts of the heading's reports; a failure ends the walk, the page is still written.
  std::int64_t a = 1;
  try {
    for (const MenuEntry* entry : entries) {
      if (channel.cancel_requested()) {
        channel.SendCancelled();
        rq.overview_images = false;
        return Status::Cancelled("the overview page was cancelled");
      }
      const std::string name(ascii::Trim(entry->descript));
      channel.SendProgress("Creating " + name, a, count);
      ++a;
      channel.SendReportNumber(a);
      if (HasNoOverviewChart(name)) continue;
      rq.overview_mode = overview_name.find(kOverview) != std::string_view::npos;
      // A web request saves no page of its own, so it leaves the pages of a report run there.
      const Status made =
          writer.CreateReportFile(name, /*delete_first=*/!rq.asp_mode, language, theme);
      if (!made.ok()) writer.Log("overview chart of " + name + ": " + made.message());
    }
  } catch (const std::exception& e) {
    writer.Log(std::string("the overview walk of ") + heading + " stopped: " + e.what());
  }

  rq.overview_images = false;
  writer.flags() = writer::PageFlags{};
  Result<std::string> page =
      writer.CreateReport(overview_name, /*delete_first=*/true, language, theme);
  if (!page.ok()) return page.status();
  if (!rq.asp_mode && write_index_pages) ORV_RETURN_IF_ERROR(write_index_pages());
  channel.SendAllDone();
  return page;
}

void WriteOverviewGallery(writer::TfrmReporter& writer, const std::vector<MenuEntry>& catalogue,
                          const fs::path& image_folder, std::string_view overview_name) {
  const std::string heading = OverviewHeading(overview_name);
  std::vector<std::pair<std::string, std::string>> cells;  // report name, image
  for (const MenuEntry* entry : HeadingEntries(writer, catalogue, heading))
    for (std::string& image : GalleryImagesOf(writer, *entry, image_folder))
      cells.emplace_back(std::string(ascii::Trim(entry->descript)), std::move(image));

  writer.WritePageLine("<br><br><table align=center width=100% border=0>");
  int counter = 1;
  for (const auto& [name, image] : cells) WriteGalleryCell(writer, counter, name, image);
  writer.WritePageLine("</table>");
  if (cells.empty()) {
    writer.WritePageLine(
        writer.IsWordFormat()
            ? "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"1\" "
              "width=\"100%\">"
            : "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"0\" "
              "width=\"98%\">");
    writer.WritePageLine("<TR>");
    writer.WritePageLine(
        "<TD width=\"100%\" align=\"CENTER\" color=\"red\" style=\"background-color: "
        "#FFFFFF\"><B>" +
        html::EscapeText(writer.Word("FinNoDetail")) + "</b></TD>");
    writer.WritePageLine("</TR></TABLE>");
  }
  writer.WritePageLine("</body></html>");
}

void WriteGalleryCell(writer::TfrmReporter& writer, int& counter, std::string_view report_name,
                      std::string_view image_name) {
  if (counter == 1) writer.WritePageLine("<tr>");
  std::string title = writer.dm3() != nullptr ? writer.dm3()->lang().GetLangDescript(report_name)
                                              : std::string(report_name);
  if (report_name.find("Activity") != std::string_view::npos)
    title += " - " + writer.Word(image_name.find("activitydetail") != std::string_view::npos
                                     ? "FinBandwidth"
                                     : "FinPageViews");
  writer.WritePageLine("<td valign=\"top\" width=\"50%\" class=td13>");
  writer.flags().sortable = false;
  writer.WritePreShadow("width=\"360\" align=center", html::EscapeText(title));
  WriteGalleryImage(writer, fs::path(image_name).filename().string());
  writer.WriteGraphPostShadow(report_name);
  writer.WritePageLine("</td>");
  if (counter == 2) {
    writer.WritePageLine("</tr>");
    counter = 1;
  } else {
    counter = 2;
  }
}

void WriteGalleryImage(writer::TfrmReporter& writer, std::string_view image_name) {
  const std::string file =
      html::EscapeText(ascii::Lower(writer.request().output_folder + std::string(image_name)));
  writer.WritePageLine("<tr><td width=100% align=center>");
  // The image page's link in lower case, as on every page, so that a saved page links the file.
  if (writer.request().asp_mode)
    writer.WritePageLine("<img border=\"0\" src=\"imageserver.asp?filename=" + file + "?" +
                         writer::FloatToPointText(writer.clock().Now()) + "\">");
  else
    writer.WritePageLine("<img border=\"0\" src=\"" + file + "\">");
}

void WriteNoDetailPage(writer::TfrmReporter& writer) {
  if (writer.IsWordFormat()) {
    writer.WritePageLine(
        "<TABLE border=\"0\" align=\"CENTER\" width=\"100%\"  cellspacing=\"0\" cellpadding=\"0\" "
        ">");
  } else {
    writer.WritePageLine("<br>");
    writer.WritePageLine(
        "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"0\" "
        "width=\"98%\">");
  }
  writer.WritePageLine("<TR>");
  writer.WritePageLine(
      "<TD width=\"100%\" align=\"CENTER\" style=\"background-color: #FFFFFF\" "
      "color=\"red\"><B>" +
      html::EscapeText(writer.Word("FinNoDetail")) + "</B></TD>");
  writer.WritePageLine("</TR></TABLE>");
  writer.EndReportData("</BODY></HTML>");  // the data done, the report's result closed
  writer.flags() = writer::PageFlags{};
  writer.flags().data_done = true;
}

}  // namespace orv::delivery
