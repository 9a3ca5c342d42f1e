#include "ui/PanelEvent.h"

namespace game {

void PanelEvent::ShowMain() {
  if (panelMain) panelMain->SetActive(true);
  mainOn_ = true;
  if (panelAdd) panelAdd->SetActive(false);
  addOn_ = false;
  Apply();
}

void PanelEvent::HideMain() {
  if (panelMain) panelMain->SetActive(true);
  mainOn_ = false;
  if (panelAdd) HideAdd();
  Apply();
}

void PanelEvent::ShowAdd() {
  if (panelAdd) panelAdd->SetActive(true);
  addOn_ = true;
  Apply();
}

void PanelEvent::HideAdd() {
  addOn_ = false;
  Apply();
}

// Until the slide animation exists the parts jump to where the slide would leave them.
void PanelEvent::Apply() {
  if (panelMain) panelMain->SetActive(mainOn_);
  if (panelAdd && !addOn_) panelAdd->SetActive(false);
}

}  // namespace game
