#include "game/missions/ArrowMarker.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

// An eye walking up to the arrow and through it: however near, the arrow never looks bigger
// than from its full-size distance (its size over the distance is capped), and right at the
// eye it is not drawn.
TEST(ArrowMarker, NeverLooksBiggerThanFromItsFullSizeDistance) {
  engine::Runtime rt;
  game::ArrowMarker* arrow = nullptr;
  engine::GameObject* eye = nullptr;
  engine::GameObject* visual = nullptr;
  rt.RegisterScene("s", [&](engine::Scene& s) {
    auto* root = s.CreateObject("TutArrow");
    visual = s.CreateObject("TutArrow/visual", root);
    arrow = root->AddComponent<game::ArrowMarker>();
    arrow->visual = &visual->transform();
    eye = s.CreateObject("Eye");
    arrow->cam = &eye->transform();
  });
  rt.LoadScene("s");
  arrow->ShowAt({0, 0, 0});
  const float size = 0.35f;  // the arrow's length at full size
  const float cap = size / arrow->fullSizeDistance + 1e-3f;
  for (float z = -5.f; z <= 0.01f; z += 0.05f) {
    eye->transform().SetPosition({0.1f, arrow->height + 0.05f, z});
    rt.Frame(1 / 60.f);
    float d = glm::distance(eye->transform().position(), visual->transform().position());
    float shown = visual->activeInHierarchy() ? size * visual->transform().localScale().y : 0.f;
    EXPECT_LE(shown / std::max(d, 1e-3f), cap) << "at " << d << " m";
    if (d > arrow->fullSizeDistance) {
      EXPECT_FLOAT_EQ(visual->transform().localScale().y, 1.f) << "full size far away";
    }
    if (d < arrow->hideDistance) {
      EXPECT_FALSE(visual->activeInHierarchy()) << "hidden at " << d << " m";
    }
  }
  rt.Shutdown();
}

}  // namespace
