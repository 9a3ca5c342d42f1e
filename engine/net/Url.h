#pragma once
// What the services may say of an address in their log lines.
#include <string>

namespace engine::net {

// The address's host (and port): never its path, its query or a user name in it.
std::string HostOf(const std::string& url);

}  // namespace engine::net
