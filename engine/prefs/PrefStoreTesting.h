#pragma once
// A fault-injection point for tests of the store's crash safety: called after each step of
// setting a damaged file aside (each copy kept, each original removed), so a test can end the
// process exactly there. Null in the game.
namespace engine::prefs_testing {
extern void (*afterSetAsideStep)(int step);
}
