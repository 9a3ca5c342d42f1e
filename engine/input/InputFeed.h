#pragma once
// Where raw input comes from on a platform. Each frame, before the game reads anything, Input
// asks its feed to pass on what happened since the last frame through Input's Inject calls.
// SDL on the desktop (SdlFeed.h); another platform brings its own feed and nothing else changes.
namespace engine::input {

class Input;

class InputFeed {
 public:
  virtual ~InputFeed() = default;
  virtual void Poll(Input& into) = 0;
};

}  // namespace engine::input
