/*
 * Creates the window and renderer together, plugs the renderer into the runtime as a system, and
 * then serves each frame: PaceFrame gives the step and AfterFrame sets the outline. Open has to
 * succeed first; until then AfterFrame does nothing and SaveScreenshot returns false.
 */
#include "app/lib/Screen.h"

#include "engine/core/Log.h"
#include "game/prison/InteractObjs.h"

#include <algorithm>
#include <thread>

namespace app {

Screen::~Screen() {
  // The runtime was given a bare pointer, so it must let go of the renderer before the members are
  // freed.
  if (renderer_) rt_.RemoveSystem(renderer_.get());
}

bool Screen::Open(const ScreenOptions& o, std::string* error) {
  engine::render::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  window_ = engine::render::Window::Create(wo, error);
  if (!window_) return false;
  renderer_ = std::make_unique<engine::render::Renderer>(window_.get());
  if (!renderer_->ok()) {
    if (error) *error = renderer_->error();
    // The renderer was built on the window, so it goes first.
    renderer_.reset();
    window_.reset();
    return false;
  }
  rt_.AddSystem(renderer_.get());
  input_.AttachWindow(window_->sdlWindow());
  // Starting the clock here keeps the time spent opening out of the first step.
  last_ = std::chrono::steady_clock::now();
  return true;
}

float Screen::PaceFrame() {
  using namespace std::chrono;
  constexpr auto kMinFrame = duration<double>(1.0 / 60.0);
  auto now = steady_clock::now();
  // 5 ms after the last frame this sleeps about 11.7 ms; 20 ms after it, not at all.
  if (now - last_ < kMinFrame) {
    std::this_thread::sleep_for(kMinFrame - (now - last_));
    now = steady_clock::now();
  }
  double dt = duration<double>(now - last_).count();
  last_ = now;
  return static_cast<float>(std::clamp(dt, 1.0 / 240.0, 0.1));
}

void Screen::AfterFrame() {
  if (!renderer_) return;
  // The ray's object is found once per scene, not by a walk of every object every frame.
  engine::Scene* scene = rt_.activeScene();
  game::InteractObjs* ray = nullptr;
  if (auto* o = rt_.Resolve(rayObject_); o && o->scene() == scene) ray = o->GetComponent<game::InteractObjs>();
  // rayScene_ is set even when nothing is found, so a scene without a ray is searched once and not
  // every frame.
  if (!ray && scene && scene != rayScene_) {
    rayScene_ = scene;
    ray = scene->FindObjectOfType<game::InteractObjs>();
    rayObject_ = ray ? ray->gameObject()->handle() : engine::ObjectHandle{};
  }
  engine::GameObject* target = nullptr;
  if (ray && ray->interactObjNow && ray->interactObjNow->outline) target = ray->interactObjNow->gameObject();
  renderer_->SetOutlineTarget(target);
}

bool Screen::SaveScreenshot(const std::filesystem::path& path) {
  if (!renderer_) {
    engine::log::Warn("no window to take a screenshot of; {} not written", path.string());
    return false;
  }
  bool ok = renderer_->SaveScreenshot(path);
  if (!ok) engine::log::Error("screenshot {} could not be written", path.string());
  return ok;
}

}  // namespace app
