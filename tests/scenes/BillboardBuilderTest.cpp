// The billboards' scene data read the way a designer may get it wrong: each bad entry is
// skipped or corrected with a warning, and the good ones are built.
#include "engine/core/Runtime.h"
#include "scenes/BillboardBuilder.h"
#include "services/billboards/Billboard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using services::billboards::Billboard;

// The first entry is sound and the others each have one fault: a repeated placement, no placement,
// a face of zero height, and an unknown parent. Only the last of these faults still leaves a
// board, hence two in all.
TEST(BillboardBuilder, BadEntriesAreSkippedAndBadTimesGetTheirDefaults) {
  const auto data = nlohmann::json::parse(R"({
    "holdAfterImpression": -1, "maxCreativeSeconds": 0.5, "retrySeconds": 0,
    "billboards": [
      {"placement": "good", "parent": "Room", "at": [1, 2, 3], "yaw": 90, "size": [2, 1]},
      {"placement": "good", "at": [0, 0, 0], "size": [2, 1]},
      {"at": [0, 0, 0], "size": [2, 1]},
      {"placement": "flat", "size": [2, 0]},
      {"placement": "lost", "parent": "Nowhere", "size": [1, 1]}
    ]})");
  engine::Runtime rt(1);
  // Room is made before the builder runs so that the first entry's parent can be found; Nowhere is
  // left out on purpose.
  rt.RegisterScene("s", [&](engine::Scene& s) {
    s.CreateObject("Room");
    scenes::BuildBillboards(s, data);
  });
  ASSERT_TRUE(rt.LoadScene("s"));
  std::vector<Billboard*> boards;
  // Boards are gathered in the scene's object order, which the checks on boards[0] and boards[1]
  // rely on.
  for (auto& o : rt.activeScene()->objects())
    if (auto* b = o->GetComponent<Billboard>()) boards.push_back(b);
  ASSERT_EQ(boards.size(), 2u) << "one of each placement, none without a placement or a face";
  // The expected times come from a fresh component, so changing a default needs no change here.
  // Both boards are compared because the three times stand once, above the list.
  const Billboard defaults;
  for (Billboard* b : boards) {
    SCOPED_TRACE(b->placement);
    EXPECT_EQ(b->holdAfterImpression, defaults.holdAfterImpression);
    EXPECT_EQ(b->maxCreativeSeconds, defaults.maxCreativeSeconds);
    EXPECT_EQ(b->retrySeconds, defaults.retrySeconds);
    EXPECT_NE(b->material, nullptr);
    EXPECT_NE(b->title, nullptr);
  }
  EXPECT_EQ(boards[0]->placement, "good");
  EXPECT_EQ(boards[0]->gameObject()->parent()->name, "Room");
  EXPECT_EQ(boards[0]->gameObject()->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(boards[1]->placement, "lost");
  EXPECT_EQ(boards[1]->gameObject()->parent(), nullptr) << "a group that is not there: placed at the top";
}

}  // namespace
