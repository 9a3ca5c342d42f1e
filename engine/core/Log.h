#pragma once
// Logging: plain lines at three levels (info, warning, error), written to standard error and,
// once a data directory is known, to "undercell.log" in it. Game texts quoted by the design are
// passed through unchanged. Checks that fail log one line and return a fallback instead of
// stopping the game.
//
// Format strings are checked at compile time ({fmt}); the arguments are formatted by one
// non-template function in Log.cpp, so a file that logs compiles only <fmt/core.h>. Built-in
// types and strings format here; a file that logs any other type includes the {fmt} header that
// formats it (<fmt/std.h>, <fmt/ranges.h>, ...).
#include <fmt/core.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::log {

enum class Level { Debug, Info, Warn, Error };

// Sends every line to standard error (the default) and, when `file` is not empty, to that file.
// Safe to call again; the later call replaces the sinks.
void Init(const std::filesystem::path& file = {});

// Lines below `level` are dropped (Info by default).
void SetLevel(Level level);

// Lines logged since the last call, kept so tests and the summary can see what was said.
// Recording is off until EnableCapture(true).
void EnableCapture(bool on);
std::vector<std::string> TakeCaptured();

// The sink every line goes through.
void Write(Level level, fmt::string_view format, fmt::format_args args);

template <typename... A> void Debug(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Debug, f, fmt::make_format_args(a...));
}
template <typename... A> void Info(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Info, f, fmt::make_format_args(a...));
}
template <typename... A> void Warn(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Warn, f, fmt::make_format_args(a...));
}
template <typename... A> void Error(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Error, f, fmt::make_format_args(a...));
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
