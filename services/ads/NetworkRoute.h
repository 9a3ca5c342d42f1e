#pragma once
// Whether the device has a network route besides loopback: the kernel's routing tables
// (/proc/net/route, /proc/net/ipv6_route) read, nothing sent. This is what "online" means to
// the ad layer: a route may still lead nowhere, which the loads' own failures then show.
#include <string_view>

namespace services::ads {

// One routing table's text: true when a line names an interface other than "lo". The IPv4
// table has a header line and the interface first; the IPv6 one has the interface last.
bool TableHasRoute(std::string_view table, bool ipv6);
bool HasNetworkRoute();

}  // namespace services::ads
