#pragma once
// Bounded polling for the HTTP client's tests: wall time, 1 ms between polls, five seconds at most.
#include "engine/net/HttpClient.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace engine::net {

// Polls until `until` holds or five seconds pass; true if it came to hold.
inline bool PollUntil(HttpClient& http, const std::function<bool()>& until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!until()) {
    if (std::chrono::steady_clock::now() > end) return false;
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sends `r` and polls until its callback ran; nullopt if it never did.
inline std::optional<Response> Fetch(HttpClient& http, Request r) {
  std::optional<Response> got;
  http.Send(std::move(r), [&](const Response& res) { got = res; });
  if (!PollUntil(http, [&] { return got.has_value(); })) return std::nullopt;
  return got;
}

}  // namespace engine::net
