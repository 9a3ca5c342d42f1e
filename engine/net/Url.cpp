/*
 * Trims a URL to its host and port by plain string cuts.
 */
#include "engine/net/Url.h"

namespace engine::net {

std::string HostOf(const std::string& url) {
  auto at = url.find("://");
  std::string rest = at == std::string::npos ? url : url.substr(at + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // The path is already gone, so an '@' in it cannot count.
  if (auto user = rest.rfind('@'); user != std::string::npos) rest = rest.substr(user + 1);
  return rest;
}

}  // namespace engine::net
