/*
 * Keeps one process-wide record of which writers are currently failing and why. Reports add or
 * remove a writer's entry, and CurrentProblem reads out one cause together with the episode
 * number. An episode lasts from the first failure until no writer is failing, so further failures
 * in between leave the number unchanged.
 */
#include "engine/core/SaveStatus.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace engine::save {
namespace {

struct State {
  std::map<std::string, std::string, std::less<>> failing;  // writer -> cause
  std::string first;                                        // writer whose failure came first
  std::uint64_t episode = 0;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void ReportFailure(std::string_view writer, std::string_view cause) {
  State& s = S();
  if (s.failing.empty()) {
    ++s.episode;
    s.first = std::string(writer);
  }
  s.failing[std::string(writer)] = std::string(cause);
}

void ReportSuccess(std::string_view writer) {
  State& s = S();
  auto it = s.failing.find(writer);
  if (it == s.failing.end()) return;
  s.failing.erase(it);
  // If the first writer recovers while others still fail, the alphabetically first of those takes
  // its place and the episode continues.
  if (!s.failing.empty() && s.first == writer) s.first = s.failing.begin()->first;
}

std::optional<Problem> CurrentProblem() {
  const State& s = S();
  if (s.failing.empty()) return std::nullopt;
  auto it = s.failing.find(s.first);
  if (it == s.failing.end()) it = s.failing.begin();
  return Problem{it->second, s.episode};
}

void Reset() { S() = State{}; }

std::string CauseOfErrno(int err) {
  switch (err) {
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota exceeded";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case EIO: return "disk error";
    case EMFILE:
    case ENFILE: return "too many open files";
    default: return std::strerror(err);
  }
}

}  // namespace engine::save
