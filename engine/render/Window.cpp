#include "engine/render/Window.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace engine::render {
namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

void SetGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

}  // namespace

bool DisplayAvailable() {
  static int known = -1;
  if (known >= 0) return known == 1;
  known = 0;
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
  std::string error;
  auto w = Window::Create(WindowOptions{64, 64, false, "probe", true}, &error);
  if (!w) {
    log::Info("render: no display ({})", error);
    return false;
  }
  known = 1;
  return true;
}

// True when DISPLAY names a display of this machine (":N" or ":N.S") whose socket exists.
static bool LocalXServerListening() {
  const char* d = std::getenv("DISPLAY");
  if (!d || d[0] != ':') return false;
  std::string n;
  for (const char* c = d + 1; *c >= '0' && *c <= '9'; ++c) n += *c;
  return !n.empty() && access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    std::string msg = what + ": " + SDL_GetError();
    if (error) *error = msg;
    log::Error("window: {}", msg);
    return nullptr;
  };
  // Only the display the environment names: when it cannot be reached, SDL would otherwise go on
  // to a driver that draws where nobody sees it, and the game would run in an invisible window.
  if (!EnvSet("SDL_VIDEODRIVER"))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, EnvSet("WAYLAND_DISPLAY") ? "wayland,x11" : "x11", SDL_HINT_OVERRIDE);
  // A local X server that is there but busy refuses connections while its queue is full (many
  // programs starting on one virtual display at once): a few short retries, only for that.
  int init = SDL_InitSubSystem(SDL_INIT_VIDEO);
  for (int retry = 0; init != 0 && retry < 10 && LocalXServerListening(); ++retry) {
    SDL_Delay(100);
    init = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (init != 0) {
    std::string msg = std::string("SDL video init failed: ") + SDL_GetError();
    if (error) *error = msg;
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  SetGlAttributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen && !o.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = std::max(o.width, 1), height = std::max(o.height, 1);
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("window not created");
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("OpenGL 3.3 core context refused");
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 not supported";
    log::Error("window: OpenGL {} found, 3.3 needed", epoxy_gl_version());
    return nullptr;  // the destructor releases the context and the window
  }
  if (!o.hidden && SDL_GL_SetSwapInterval(1) != 0) log::Warn("window: vsync refused ({})", SDL_GetError());
  if (o.hidden) SDL_GL_SetSwapInterval(0);
  SDL_GetWindowSize(w->window_, &w->width_, &w->height_);
  w->fullscreen_ = o.fullscreen && !o.hidden;
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Window::DrawableSize(int* w, int* h) const { SDL_GL_GetDrawableSize(window_, w, h); }

void Window::Resize(int w, int h) {
  if (w <= 0 || h <= 0) {
    log::Warn("window: size {}x{} refused", w, h);
    return;
  }
  if (!fullscreen_) SDL_SetWindowSize(window_, w, h);
  SDL_GetWindowSize(window_, &width_, &height_);
  if (fullscreen_) width_ = w, height_ = h;
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Warn("window: fullscreen switch refused ({})", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  SDL_GetWindowSize(window_, &width_, &height_);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }
void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::render
