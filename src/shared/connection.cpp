#include "shared/connection.h"

#include <fstream>
#include <sstream>
#include <string>

namespace orv::shared {

bool IsInternetConnected() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the column heads
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination;
    fields >> iface >> destination;
    if (destination == "00000000" && iface != "lo") return true;
  }
  return false;
}

bool DialInternet() { return false; }
void HangUpInternet() {}
bool HasWebBrowserControl() { return false; }
bool IsWordAvailable() { return false; }

}  // namespace orv::shared
