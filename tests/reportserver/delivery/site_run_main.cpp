// site_run_pages <work folder>: writes the static report site of a profile merged from the
// bundled sample logs, for the site's browser test. Makes an installation in <work>/root with
// the built orvinit, orvprofile and brakkon (as a user does), then has the report server object
// run every report of the profile (CreateAllReports, output kind "Show Report on Screen") and
// write the overview page of the traffic reports as a web request does. Prints one line per
// status message, "overview page: <path>" and, last, "start page: <path>"; exit status 0 when the
// run, its delivery and the overview page succeeded.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/registry/sqlite_registry.h"
#include "reportserver/delivery/status_channel.h"
#include "reportserver/object/torv_viewer_asp.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using orv::delivery::DescribeStatus;

class PrintingReceiver final : public orv::delivery::StatusReceiver {
 public:
  int OnStatus(std::string_view message) override {
    std::printf("%.*s\n", static_cast<int>(message.size()), message.data());
    const std::string line = DescribeStatus(message);
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    constexpr std::string_view kStart = "1174;Demo;Start page ";
    if (message.rfind(kStart, 0) == 0) {
      start_page_ = std::string(message.substr(kStart.size()));
      start_page_.resize(start_page_.rfind(";0;0"));
    }
    return 0;
  }
  const std::string& start_page() const { return start_page_; }

 private:
  std::string start_page_;
};

bool Step(const std::string& program, const std::vector<std::string>& args, const fs::path& root) {
  const orv::test::ProgramRun run =
      orv::test::RunBuiltProgram(program, args, {"ORVANTA_ROOT=" + root.string()}, root);
  if (run.exit_code == 0) return true;
  std::fprintf(stderr, "%s failed (%d): %s%s\n", program.c_str(), run.exit_code, run.out.c_str(),
               run.err.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: site_run_pages <work folder>\n");
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  const fs::path root = work / "root";
  const fs::path samples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  if (!Step("orvinit", {root.string()}, root)) return 1;
  if (!Step("orvprofile",
            {"add", "Demo",
             "LOGINDIR=" + (samples / "ncsa" / "access_log*").string() + "\r\n" +
                 (samples / "w3c" / "ex*.log").string() + "\r\n" +
                 (samples / "iis" / "in*.log").string(),
             "CREATEACT=addto", "WEBSITEURL=http://www.example-shop.com"},
            root))
    return 1;
  if (!Step("brakkon", {"--console"}, root)) return 1;

  // The run as the report server object makes it (CreateAllReports), with this receiver.
  PrintingReceiver receiver;
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  if (!registry.ok()) return 1;
  orv::object::ViewerConfig config{
      .install_root = root, .registry = registry->get(), .status_receiver = &receiver};
  auto object = orv::object::TOrvViewerASP::Create(std::move(config));
  if (!object.ok()) {
    std::fprintf(stderr, "%s\n", object.status().ToString().c_str());
    return 1;
  }
  auto run = (*object)->CreateAllReports("Demo", orv::dt::EncodeDate(2000, 1, 1),
                                         orv::dt::EncodeDate(2030, 12, 31), false, 0);
  if (!run.ok()) {
    std::fprintf(stderr, "the report run failed: %s\n", run.status().ToString().c_str());
    return 1;
  }
  const std::string start_page = receiver.start_page();
  if (start_page.empty()) return 1;
  // The overview page of a heading, as a web request asks for it; its saved copy lands beside
  // the site's pages.
  orv::object::SingleReportArgs overview;
  overview.site_name = "Demo";
  overview.report_name = "Traffic Reports Overview";
  overview.date_start = "01-01-2000";
  overview.date_end = "12-31-2030";
  overview.session_id = "Run1";
  auto page = (*object)->CreateSingleReportASP(overview);
  if (!page.ok() ||
      page->find("<img border=\"0\" src=\"imageserver.asp?filename=") == std::string::npos) {
    std::fprintf(stderr, "the overview page failed: %s\n",
                 page.ok() ? page->c_str() : page.status().ToString().c_str());
    return 1;
  }
  std::printf("overview page: %s\n",
              (fs::path(start_page).parent_path() / "trafficreportsoverview.htm").c_str());
  std::printf("start page: %s\n", start_page.c_str());
  return 0;
}
