/*
 * Acts only when the modal state flips: one pass down the tree switches components off and records
 * them in off_, and the opposite flip turns those back on and empties the list.
 */
#include "engine/ui/HideWhileModal.h"

#include "engine/core/Runtime.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

void HideWhileModal::Hide(GameObject& o) {
  for (auto& c : o.components()) {
    bool shown = dynamic_cast<Image*>(c.get()) || dynamic_cast<Text*>(c.get()) || dynamic_cast<IPointerHandler*>(c.get());
    // Components that were already disabled are not recorded, so they stay off after the dialog
    // closes.
    if (shown && c->enabled()) {
      c->SetEnabled(false);
      off_.push_back({o.handle(), c.get()});
    }
  }
  for (Transform* t : o.transform().children()) Hide(*t->gameObject());
}

void HideWhileModal::LateUpdate() {
  bool modal = AnyModalShown(*gameObject());
  if (modal == hiding_) return;
  hiding_ = modal;
  if (modal) {
    Hide(*gameObject());
    return;
  }
  for (auto& [h, c] : off_)
    if (GameObject* o = runtime().Resolve(h))
      for (auto& own : o->components())
        if (own.get() == c) c->SetEnabled(true);  // only if it is still there
  off_.clear();
}

}  // namespace engine::ui
