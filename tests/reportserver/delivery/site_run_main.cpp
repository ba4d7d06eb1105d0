// site_run_pages <work folder>: writes the static report site of a profile merged from the
// bundled sample logs, for the site's browser test. Makes an installation in <work>/root with
// the built orvinit, orvprofile and brakkon (as a user does), copies the page-side files of
// data/pages into its base folder, then runs every report of the profile through the page writer
// with the report runs of the delivery (output kind "Show Report on Screen"). Prints one line per
// status message and, last, "start page: <path>"; exit status 0 when the run and its delivery
// succeeded.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/datetime/clock.h"
#include "platform/datetime/datetime.h"
#include "reportserver/delivery/delivery_runs.h"
#include "reportserver/writer/tdm3.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/site_folders.h"
#include "shared/tdmasp/tdmasp.h"
#include "shared/tmdm.h"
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
    return 0;
  }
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
  fs::copy(fs::path(ORV_SOURCE_DIR) / "data" / "pages", root,
           fs::copy_options::recursive | fs::copy_options::skip_existing, ec);

  orv::dt::SystemClock clock;
  orv::shared::TMDM mdm(root);
  mdm.LoadLookupTables().IgnoreOnPurpose();
  orv::shared::TDMASP dmasp(clock);
  if (orv::Status s = dmasp.OpenData(root.string()); !s.ok()) {
    std::fprintf(stderr, "%s\n", s.ToString().c_str());
    return 1;
  }
  auto folders = orv::shared::ResolveSiteFolders(root, "Demo");
  if (!folders.ok()) return 1;
  orv::writer::Tdm3 dm3;
  dm3.SetBaseFolder(root);
  dm3.SetDataPath("Demo", folders->data);

  PrintingReceiver receiver;
  orv::delivery::RunOptions options;
  options.receiver = &receiver;
  auto runs = std::make_shared<orv::delivery::DeliveryRuns>("Demo", options);
  orv::writer::WriterSeams seams;
  seams.runs = runs;
  orv::writer::TfrmReporter writer(clock, std::move(seams));
  orv::writer::WriterRequest& rq = writer.request();
  rq.base_folder = root.string();
  writer.SetLookupModule(&mdm);
  rq.trend_wanted = true;
  rq.no_trend_links = true;
  rq.must_have_header = 1;
  rq.start_at = 1;
  rq.show_count = 30;
  rq.site_name = "Demo";
  rq.start_date = orv::dt::EncodeDate(2000, 1, 1);
  rq.end_date = orv::dt::EncodeDate(2030, 12, 31);
  writer.AttachDataModules(&dmasp, &dm3);
  orv::Status run = writer.WriteAllReports();
  if (run.ok()) run = writer.DeliverReport(0);
  writer.CloseData();
  if (!run.ok()) {
    std::fprintf(stderr, "the report run failed: %s\n", run.ToString().c_str());
    return 1;
  }
  std::printf("start page: %s\n", runs->outcome().start_page.c_str());
  return 0;
}
