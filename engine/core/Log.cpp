#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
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
    std::lock_guard lock(gCaptureMutex);
    if (!gCapture) return;
    gCaptured.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

}  // namespace

void Init(const std::filesystem::path& file) {
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  sinks.push_back(std::make_shared<CaptureSink>());
  if (!file.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
    } catch (const spdlog::spdlog_ex& e) {
      fprintf(stderr, "cannot open log file %s: %s\n", file.c_str(), e.what());
    }
  }
  auto logger = std::make_shared<spdlog::logger>("undercell", sinks.begin(), sinks.end());
  logger->set_pattern("[%l] %v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  gInitialized = true;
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
