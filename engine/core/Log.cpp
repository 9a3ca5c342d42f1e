/*
 * Routes log lines through one spdlog logger with a standard error sink, a capture sink and an
 * optional file sink. Write drops lines below the level, formats the rest and hands them to the
 * logger. Captured lines live in globals under gCaptureMutex, not in the sink, so they outlast a
 * repeated Init.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <mutex>

namespace engine::log {
namespace {

std::mutex gCaptureMutex;
bool gCapture = false;
bool gInitialized = false;
std::vector<std::string> gCaptured;

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The base class locks only its own mutex; this one also shuts out EnableCapture and
    // TakeCaptured on other threads.
    std::lock_guard lock(gCaptureMutex);
    if (!gCapture) return;
    gCaptured.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

spdlog::level::level_enum ToSpdlog(Level level) {
  switch (level) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warn: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Init(const std::filesystem::path& file) {
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  sinks.push_back(std::make_shared<CaptureSink>());
  if (!file.empty()) {
    try {
      // False means append, so the lines of earlier runs stay in the file.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
    } catch (const spdlog::spdlog_ex& e) {
      fprintf(stderr, "cannot open log file %s: %s\n", file.c_str(), e.what());
    }
  }
  auto logger = std::make_shared<spdlog::logger>("undercell", sinks.begin(), sinks.end());
  logger->set_pattern("[%l] %v");
  // A repeated Init puts the level back to info, so SetLevel has to be called after it.
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  gInitialized = true;
}

void SetLevel(Level level) { spdlog::set_level(ToSpdlog(level)); }

void Write(Level level, fmt::string_view format, fmt::format_args args) {
  spdlog::logger* logger = spdlog::default_logger_raw();
  const auto lvl = ToSpdlog(level);
  // Tested before formatting, so a dropped line costs no text building.
  if (!logger->should_log(lvl)) return;
  fmt::memory_buffer line;
  fmt::vformat_to(fmt::appender(line), format, args);
  // Passed as finished text, so braces in it are not parsed as a format again.
  logger->log(lvl, spdlog::string_view_t(line.data(), line.size()));
}

void EnableCapture(bool on) {
  if (on && !gInitialized) Init();  // the capture sink lives in our logger
  std::lock_guard lock(gCaptureMutex);
  gCapture = on;
  if (!on) gCaptured.clear();
}

std::vector<std::string> TakeCaptured() {
  std::lock_guard lock(gCaptureMutex);
  return std::exchange(gCaptured, {});
}

}  // namespace engine::log
