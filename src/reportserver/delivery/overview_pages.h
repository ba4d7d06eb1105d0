#pragma once
// The overview page of a report heading (a report name ending in " Overview"): every report of
// the heading is run for its small chart, then the overview page shows those charts two to a
// row (the gallery). Also the page end of a report without data.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/delivery/site_catalogue.h"
#include "reportserver/delivery/status_channel.h"

namespace orv::writer {
class TfrmReporter;
}

namespace orv::delivery {

// The heading of an overview name: the name up to " Overview", trimmed (the whole name without).
std::string OverviewHeading(std::string_view overview_name);

// The overview page: the small charts of the heading's reports, then the page itself; its text.
// Outside the web mode the old charts are removed first and `write_index_pages` (the frame page
// and toc.htm) runs after the page. Cancelled when the receiver stopped it (no page written).
Result<std::string> WriteOverviewPage(writer::TfrmReporter& writer,
                                      const std::vector<MenuEntry>& catalogue,
                                      StatusChannel& channel, std::string_view overview_name,
                                      std::string_view theme, std::string_view language,
                                      const std::function<Status()>& write_index_pages);

// The body of the overview page: the charts of the heading's reports that exist in the image
// folder, or the no-detail line when there is none; ends the page.
void WriteOverviewGallery(writer::TfrmReporter& writer, const std::vector<MenuEntry>& catalogue,
                          const std::filesystem::path& image_folder,
                          std::string_view overview_name);
// One chart of the gallery; `counter` 1 opens a row, 2 closes it (two charts to a row).
void WriteGalleryCell(writer::TfrmReporter& writer, int& counter, std::string_view report_name,
                      std::string_view image_name);
void WriteGalleryImage(writer::TfrmReporter& writer, std::string_view image_name);

// Ends the page of a report without data with the no-detail line.
void WriteNoDetailPage(writer::TfrmReporter& writer);

}  // namespace orv::delivery
