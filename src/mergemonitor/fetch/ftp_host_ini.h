#pragma once
// The download's settings file: install folder + "FtpHost.ini", section "Server", key "FTPHOST",
// the last host that a connection succeeded to.

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::merge {

// The FTPHOST value ("" when the file, the section or the key is missing).
std::string ReadFtpHost(const std::string& install_folder);

// Sets FTPHOST, keeping every other line of the file; creates the file when missing. The file is
// replaced through a temporary file, so a failure leaves the old one. Io on failure.
Status WriteFtpHost(const std::string& install_folder, std::string_view host);

}  // namespace orv::merge
