/*
 * Runs three guided hints through one shared guide line. Each start calls OffAll first, so one
 * hint at a time is up; the matching Interac call records the step in the preferences and clears
 * the hint.
 */
#include "game/missions/TutControl.h"

#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// A hint without a spot shows its banner only: a line to nowhere would mislead.
void TutControl::GuideTo(engine::Transform* spot) {
  if (!lineTarget) return;
  lineTarget->SetTarget(spot);
  lineTarget->Show(spot != nullptr);
}

void TutControl::OffAll() {
  if (lineTarget) lineTarget->Clear();
  EndUpgrade();
  EndDrink();
  EndBoat();
}

void TutControl::StartTutUpgrade() {
  OffAll();
  GuideTo(posUpgrade);
  Show(uiUpgrade1, true);
}

void TutControl::InteracUpgrade() {
  auto& prefs = engine::Prefs();
  prefs.SetInt(kFirstSell, 1);
  // OffAll hides the second banner too, so it has to run before that banner is shown. It also runs
  // before upgrade1 is written, so on the first use posUpgrade stays active until a later
  // EndUpgrade finds the key.
  OffAll();
  if (prefs.HasKey(kUpgrade1)) return;
  prefs.SetInt(kUpgrade1, 1);
  Show(uiUpgrade2, true);
}

void TutControl::EndUpgrade() {
  Show(uiUpgrade1, false);
  Show(uiUpgrade2, false);
  if (posUpgrade && engine::Prefs().HasKey(kUpgrade1)) posUpgrade->gameObject()->SetActive(false);
}

void TutControl::StartTutDrink() {
  OffAll();
  GuideTo(posDrink);
  Show(uiDrink1, true);
}

void TutControl::InteracDrink() {
  auto& prefs = engine::Prefs();
  prefs.SetInt(kTutDrink, 1);
  OffAll();
  if (prefs.HasKey(kDrink1)) return;
  prefs.SetInt(kDrink1, 1);
  Show(uiDrink2, true);
}

void TutControl::EndDrink() {
  Show(uiDrink1, false);
  Show(uiDrink2, false);
}

void TutControl::StartTutBoat() {
  OffAll();
  GuideTo(posBoat);
  Show(uiBoat1, true);
}

void TutControl::InteracBoat() {
  engine::Prefs().SetInt(kTutBoat, 1);
  OffAll();
}

void TutControl::EndBoat() { Show(uiBoat1, false); }

}  // namespace game
