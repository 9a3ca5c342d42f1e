#pragma once
// A small headless UI world for the input and control tests: a Runtime with Input registered,
// one scene holding a 1280x720 Canvas and an EventSystem, built by the test's own lambda.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class UiTestScene {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  using Build = std::function<void(engine::Scene&, UiTestScene&)>;

  explicit UiTestScene(Build build) { Load(std::move(build)); }
  // For fixtures derived from this one: build once their own members exist.
  UiTestScene() = default;
  void Load(Build build) {
    rt.AddSystem(&input);
    rt.RegisterScene("ui-test", [this, build](engine::Scene& s) {
      canvas = s.CreateObject("Canvas");
      canvas->AddComponent<engine::ui::Canvas>();
      events = s.CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
      scene_ = &s;
      if (build) build(s, *this);
    });
    rt.LoadScene("ui-test");
  }
  ~UiTestScene() {
    rt.RemoveSystem(&input);
    rt.Shutdown();
  }

  // An element at absolute screen pixels (x, y, w, h) under `parent` (the canvas by default).
  engine::GameObject* Element(const std::string& name, glm::vec4 box, engine::GameObject* parent = nullptr) {
    auto* o = scene_->CreateObject(name, parent ? parent : canvas);
    auto* r = o->AddComponent<engine::ui::RectWidget>();
    glm::vec2 parentMin(0.f);
    if (parent && parent != canvas)
      if (auto* pr = parent->GetComponent<engine::ui::RectWidget>()) parentMin = pr->ScreenRect().min;
    r->anchorMin = r->anchorMax = glm::vec2(0.f);
    r->offsetMin = glm::vec2(box.x, box.y) - parentMin;
    r->offsetMax = glm::vec2(box.x + box.z, box.y + box.w) - parentMin;
    return o;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }
  void Down(int id, glm::vec2 p) {
    input.InjectFingerDown(id, p);
    Step();
  }
  void Move(int id, glm::vec2 p) {
    input.InjectFingerMove(id, p);
    Step();
  }
  void Up(int id, glm::vec2 p) {
    input.InjectFingerUp(id, p);
    Step();
  }
  void Tap(int id, glm::vec2 p) {
    Down(id, p);
    Up(id, p);
  }

  engine::Runtime rt;
  engine::input::Input input;
  engine::GameObject* canvas = nullptr;
  engine::ui::EventSystem* events = nullptr;

 private:
  engine::Scene* scene_ = nullptr;
};

// Writes down every pointer event it gets, as "down", "up", "click", "enter", "exit", "drag".
class PointerRecorder : public engine::Component, public engine::ui::IPointerHandler {
 public:
  unsigned bits = ~0u;
  std::vector<std::string> seen;
  unsigned HandledPointerEvents() const override { return bits; }
  void OnPointerDown(const engine::ui::PointerEventData&) override { seen.push_back("down"); }
  void OnPointerUp(const engine::ui::PointerEventData& e) override { seen.push_back(e.canceled ? "up(cancel)" : "up"); }
  void OnPointerClick(const engine::ui::PointerEventData&) override { seen.push_back("click"); }
  void OnPointerEnter(const engine::ui::PointerEventData&) override { seen.push_back("enter"); }
  void OnPointerExit(const engine::ui::PointerEventData&) override { seen.push_back("exit"); }
  void OnBeginDrag(const engine::ui::PointerEventData&) override { seen.push_back("begin-drag"); }
  void OnEndDrag(const engine::ui::PointerEventData&) override { seen.push_back("end-drag"); }
  std::string Joined() const {
    std::string s;
    for (auto& e : seen) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

}  // namespace testing_support
