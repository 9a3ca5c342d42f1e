/*
 * Checks how links between components are filled, reported and cleared, using a Ringer that needs
 * an IBell and can do without an IAbsent. Scene builders create the pieces inside LoadScene, and
 * Ringer records in OnCreate what its link held, which shows that binding came first. The fixture
 * captures the log so that the wording and number of messages can be checked next to the scene's
 * link report.
 */
#include "engine/core/Link.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace link_test {

class IBell {
 public:
  virtual ~IBell() = default;
  virtual int Ring() = 0;
};
class IAbsent {
 public:
  virtual ~IAbsent() = default;
};

// Links look for the interface, which is a second base beside Component, so the pointer a link
// gives out is an IBell and not a Component.
class Bell : public engine::Component, public IBell {
 public:
  explicit Bell(int tone = 1) : tone(tone) {}
  int tone;
  int Ring() override { return tone; }
};

// Wants a bell; notes what its link held when it was created.
class Ringer : public engine::Component {
 public:
  engine::Link<IBell> bell{this, "bell"};
  engine::Link<IAbsent> extra{this, "extra", engine::LinkNeed::Optional};
  int heardAtCreate = 0;
  // -1 stands for an empty link; the bells in these tests have positive tones, so the two can't be
  // confused.
  void OnCreate() override { heardAtCreate = bell ? bell->Ring() : -1; }
};

}  // namespace link_test

UC_LINK_TARGET(link_test::IBell)
UC_LINK_TARGET(link_test::IAbsent)

namespace {

using namespace link_test;
using engine::Runtime;
using engine::Scene;

// Counts lines, not occurrences: a line holding the text twice adds one.
int CountLines(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
}

struct LinkTest : ::testing::Test {
  void SetUp() override {
    engine::log::EnableCapture(true);
    // Drops lines captured before this test, which would otherwise upset the exact counts.
    engine::log::TakeCaptured();
  }
  void TearDown() override { engine::log::EnableCapture(false); }
};

TEST_F(LinkTest, BoundBeforeAnyCreateWhateverTheBuildOrderAndAHandSetOneWins) {
  Runtime rt;
  // The builder fills these while LoadScene runs, so they are null until then.
  Ringer* early = nullptr;
  Ringer* wired = nullptr;
  Bell* own = nullptr;
  rt.RegisterScene("s", [&](Scene& s) {
    early = s.CreateObject("ringer")->AddComponent<Ringer>();  // before the bell exists
    s.CreateObject("bell")->AddComponent<Bell>(7);
    own = s.CreateObject("own bell")->AddComponent<Bell>(3);
    wired = s.CreateObject("wired")->AddComponent<Ringer>();
    wired->bell = own;
  });
  rt.LoadScene("s");
  EXPECT_EQ(early->heardAtCreate, 7) << "the first bell in creation order, already there at create";
  EXPECT_EQ(wired->heardAtCreate, 3) << "a link set by hand is kept";
  EXPECT_EQ(rt.activeScene()->linkReport().missingRequired, 0);

  // Pieces added while the scene runs are bound as they are added.
  auto* late = rt.activeScene()->CreateObject("late")->AddComponent<Ringer>();
  EXPECT_EQ(late->heardAtCreate, 7);
}

TEST_F(LinkTest, AMissingRequiredLinkIsOneErrorNamingBothAndAnAbsentOptionalTypeIsSaidOnce) {
  Runtime rt;
  rt.RegisterScene("lonely", [](Scene& s) {
    s.CreateObject("a")->AddComponent<Ringer>();
    s.CreateObject("b")->AddComponent<Ringer>();
  });
  rt.LoadScene("lonely");
  auto lines = engine::log::TakeCaptured();
  EXPECT_EQ(CountLines(lines, "link missing: link_test::Ringer on 'a' needs 'bell' (link_test::IBell)"), 1);
  EXPECT_EQ(CountLines(lines, "link missing"), 2);
  // Both ringers lack the optional piece, yet the log mentions the type once; the report below
  // still counts 2.
  EXPECT_EQ(CountLines(lines, "optional link_test::IAbsent"), 1);
  const auto& report = rt.activeScene()->linkReport();
  EXPECT_EQ(report.missingRequired, 2);
  EXPECT_EQ(report.missingOptional, 2);
}

TEST_F(LinkTest, ALinkGoesNullWhenItsTargetDiesAndAPersistentPieceFindsTheNextScenesOne) {
  Runtime rt;
  Ringer* keeper = nullptr;
  Bell* first = nullptr;
  rt.RegisterScene("a", [&](Scene& s) {
    auto* k = s.CreateObject("keeper");
    keeper = k->AddComponent<Ringer>();
    first = s.CreateObject("bell")->AddComponent<Bell>(1);
  });
  rt.RegisterScene("b", [&](Scene& s) { s.CreateObject("bell")->AddComponent<Bell>(2); });
  rt.LoadScene("a");
  rt.DontDestroyOnLoad(keeper->gameObject());
  ASSERT_EQ(keeper->bell.get(), first);

  // Outside a frame destruction is immediate, so the link can be checked on the next line.
  rt.Destroy(first->gameObject());
  EXPECT_FALSE(keeper->bell) << "no dangling pointer to a destroyed bell";
  auto* spawned = rt.activeScene()->CreateObject("spawned")->AddComponent<Ringer>();
  // Scene "a" had one bell and it is gone, so the new ringer finds nothing.
  EXPECT_EQ(spawned->heardAtCreate, -1) << "a piece spawned later is not handed the destroyed bell";

  rt.LoadScene("b");
  ASSERT_TRUE(keeper->bell) << "bound again when the next scene activates";
  EXPECT_EQ(keeper->bell->Ring(), 2);
  rt.LoadScene("a");
  EXPECT_EQ(keeper->bell->Ring(), 1) << "scene b's bell went with its scene";
}

}  // namespace
