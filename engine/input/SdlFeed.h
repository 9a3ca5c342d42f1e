#pragma once
// The desktop feed: SDL's events for one window, turned into Input's raw events. It owns
// SDL_PollEvent for the process, so nothing else may poll while it is attached.
#include "engine/input/InputFeed.h"

#include <memory>

struct SDL_Window;

namespace engine::input {

std::unique_ptr<InputFeed> MakeSdlFeed(SDL_Window* window);

}  // namespace engine::input
