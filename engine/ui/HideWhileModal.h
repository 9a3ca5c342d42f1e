#pragma once
// Puts a banner or a control out of the way of dialogs: while any ModalPanel of its scene is
// shown, the images, texts and pointer handlers of this object and its children are switched
// off (so they neither draw nor take touches), and switched back on when the last one closes. Only what it switched off is
// switched back on; the object's own active state stays with whoever owns it (a lesson bar, a
// tutorial hint). Checked in the late step, after the frame's clicks have opened or closed
// dialogs.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <utility>
#include <vector>

namespace engine::ui {

class HideWhileModal : public Component {
 public:
  void LateUpdate() override;
  bool hiding() const { return hiding_; }

 private:
  void Hide(GameObject& o);
  bool hiding_ = false;
  std::vector<std::pair<ObjectHandle, Component*>> off_;
};

}  // namespace engine::ui
