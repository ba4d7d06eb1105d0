/*
 * Drives the SMTP server script. Start builds its command line and leaves launching and port
 * reading to StartPortScript, and Mails reads back the files found under the root folder. Nothing
 * is cached, so Mails shows what is on disk at the time of the call, also after Stop.
 */
#include "support/servers/smtp_test_server.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/servers/port_script.h"

namespace orv::testing {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Status SmtpTestServer::Start(const SmtpServerOptions& options) {
  // A second Start would otherwise overwrite pid_ and lose track of the running child.
  Stop();
  root_ = options.root;
  std::vector<std::string> args = {"/usr/bin/python3",
                                   std::string(ORV_SOURCE_DIR) + "/tests/support/smtp_server.py",
                                   "--root", options.root};
  if (!options.tls_cert.empty()) {
    args.push_back("--tls");
    args.push_back(options.tls_cert);
  }
  if (!options.user.empty()) {
    args.insert(args.end(), {"--user", options.user, "--password", options.password});
  }
  return StartPortScript(args, "test SMTP server (is python3-aiosmtpd installed?)", &pid_, &port_);
}

void SmtpTestServer::Stop() { StopChild(&pid_); }

std::vector<ReceivedMail> SmtpTestServer::Mails() const {
  std::vector<ReceivedMail> out;
  // Numbers start at 1 and the first gap ends the list: with mail-1.eml and mail-3.eml on disk,
  // one mail is returned.
  for (int n = 1;; ++n) {
    const std::filesystem::path stem = std::filesystem::path(root_) / ("mail-" + std::to_string(n));
    if (!std::filesystem::exists(stem.string() + ".eml")) break;
    out.push_back({ReadAll(stem.string() + ".eml"), ReadAll(stem.string() + ".json")});
  }
  return out;
}

}  // namespace orv::testing
