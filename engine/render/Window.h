#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (vsync on). Created only when a
// display exists; headless runs and tests never create one (check DisplayAvailable()). The
// window does not read events: engine/input pumps SDL and calls Resize() on a resize event.
// Owned by the game program; the Renderer drawing into it must go first.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::render {

// True when a window with a GL 3.3 core context can be made here (an X or Wayland display that
// answers and a GL driver). Tried once, then remembered.
bool DisplayAvailable();

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string title = "Undercell";
  bool hidden = false;  // for offscreen rendering: a context without a window on screen
};

class Window {
 public:
  // Null, with the reason in `error` when given, if SDL or GL refuses.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Drawable size in pixels (differs from width/height on high-density screens).
  void DrawableSize(int* w, int* h) const;
  // Sets the size; called by the input layer on a resize event, or by the game from options.
  void Resize(int w, int h);
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void MakeCurrent();
  void Swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false;
};

}  // namespace engine::render
