/*
 * Asks the IPv4 table, then the IPv6 one, and stops at the first with a usable line; a table that
 * cannot be opened is passed over.
 */
#include "services/ads/NetworkRoute.h"

#include <fstream>
#include <sstream>
#include <string>

namespace services::ads {

bool TableHasRoute(std::string_view table, bool ipv6) {
  std::istringstream in{std::string(table)};
  std::string line;
  if (!ipv6) std::getline(in, line);  // "Iface Destination Gateway ..."
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field, iface;
    if (!ipv6) {
      fields >> iface;
    } else {
      while (fields >> field) iface = field;
    }
    // A blank line leaves iface empty and does not count as a route.
    if (!iface.empty() && iface != "lo") return true;
  }
  return false;
}

bool HasNetworkRoute() {
  for (auto [path, ipv6] : {std::pair{"/proc/net/route", false}, std::pair{"/proc/net/ipv6_route", true}}) {
    std::ifstream f(path);
    if (!f) continue;
    std::stringstream text;
    text << f.rdbuf();
    if (TableHasRoute(text.str(), ipv6)) return true;
  }
  return false;
}

}  // namespace services::ads
