#pragma once
// Logging: plain lines at three levels (info, warning, error) on spdlog, written to standard
// error and, once a data directory is known, to "undercell.log" in it. Game texts quoted by the
// design are passed through unchanged. Checks that fail log one line and return a fallback
// instead of stopping the game.
#include <spdlog/spdlog.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::log {

// Sends every line to standard error (the default) and, when `file` is not empty, to that file.
// Safe to call again; the later call replaces the sinks.
void Init(const std::filesystem::path& file = {});

// Lines logged since the last call, kept so tests and the summary can see what was said.
// Recording is off until EnableCapture(true).
void EnableCapture(bool on);
std::vector<std::string> TakeCaptured();

template <typename... A> void Info(spdlog::format_string_t<A...> f, A&&... a) {
  spdlog::info(f, std::forward<A>(a)...);
}
template <typename... A> void Warn(spdlog::format_string_t<A...> f, A&&... a) {
  spdlog::warn(f, std::forward<A>(a)...);
}
template <typename... A> void Error(spdlog::format_string_t<A...> f, A&&... a) {
  spdlog::error(f, std::forward<A>(a)...);
}

}  // namespace engine::log

// Logs a warning naming the failed condition and returns `fallback` from the enclosing function.
#define UC_CHECK_OR_RETURN(cond, fallback, ...)                              \
  do {                                                                       \
    if (!(cond)) {                                                           \
      ::engine::log::Warn("check failed: {}: {}", #cond, fmt::format(__VA_ARGS__)); \
      return fallback;                                                       \
    }                                                                        \
  } while (0)
