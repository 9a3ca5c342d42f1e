#pragma once
// Whether the player's progress is reaching the disk. Each writer of progress (the preference
// store, the terrain's chunk files) reports the outcome of its last write here, the cause of a
// failure in words a player understands ("disk full", "the save file is read-only"). The HUD
// polls Problem() and tells the player once per episode of failures; the writers keep what they
// could not write and try again at their next save, so an episode ends with the first success.
//
// Main thread only. Writers are named by a short fixed string ("prefs", "terrain").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::save {

void ReportFailure(std::string_view writer, std::string_view cause);
void ReportSuccess(std::string_view writer);

struct Problem {
  std::string cause;     // of the writer that failed first
  std::uint64_t episode;  // grows each time some writer goes from saving to failing
};
// The current failure, if any writer's last write failed.
std::optional<Problem> CurrentProblem();
// Forgets every report (tests, a new run in the same process).
void Reset();

// Player's words for an errno of a failed write.
std::string CauseOfErrno(int err);

}  // namespace engine::save
