#include "engine/platform/OpenUrl.h"

#include "engine/core/Log.h"
#include "engine/platform/Spawn.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace engine::platform {
namespace {

bool gAllowed = false;
constexpr size_t kMaxAddress = 2048;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsOpenableAddress(std::string_view a) {
  if (a.empty() || a.size() > kMaxAddress) return false;
  if (std::any_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
    return false;
  for (std::string_view scheme : {"http://", "https://", "market://"})
    if (StartsWithNoCase(a, scheme) && a.size() > scheme.size()) return true;
  return false;
}

std::vector<std::string> OpenUrlArgv(std::string_view address) {
  if (!IsOpenableAddress(address)) return {};
  return {"xdg-open", std::string(address)};
}

void AllowOpeningAddresses(bool allow) { gAllowed = allow; }

bool OpenURL(std::string_view address) {
  std::vector<std::string> args = OpenUrlArgv(address);
  if (args.empty()) {
    log::Warn("open address: refused '{}' (only http, https and market addresses are opened)",
              address.substr(0, 200));
    return false;
  }
  log::Info("open address: {}", address);
  if (!gAllowed) return true;

  // The handler's output is not ours: it goes nowhere, and it reads nothing from us.
  std::string error;
  const auto pid = SpawnQuiet(args, /*keepStderr=*/false, error);
  if (!pid) {
    log::Error("open address: could not start {}: {}", args[0], error);
    return false;
  }
  // Reaped off the main thread, so the handler never lingers as a zombie and no frame waits.
  std::thread([pid = *pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace engine::platform
