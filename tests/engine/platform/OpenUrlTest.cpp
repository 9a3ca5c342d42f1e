/*
 * Checks which addresses may be opened and what becomes of them. One test runs a table of
 * addresses through OpenUrlArgv, which builds the handler's argument list, and IsOpenableAddress,
 * and wants the same verdict from both. The other calls OpenURL itself and reads the outcome from
 * the captured log.
 */
#include "engine/platform/OpenUrl.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using engine::platform::OpenUrlArgv;

TEST(OpenUrl, OnlyWebAndStoreAddressesAreHandedOnAndNeverToAShell) {
  struct Case {
    const char* address;
    bool accepted;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org/", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"market://details?id=org.example.undercell", true},
      // What a shell would run is only text here: it reaches the handler as one argument.
      {"https://example.org/$(touch${IFS}/tmp/x);`id`|&", true},
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.org", false},
      {"-e https://example.org", false},  // an option to the handler, not an address
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"example.org", false},
  };
  for (const Case& c : cases) {
    // An empty list means refusal; an accepted address must come through unchanged as the second
    // and last element.
    std::vector<std::string> argv = OpenUrlArgv(c.address);
    if (c.accepted)
      EXPECT_EQ(argv, (std::vector<std::string>{"xdg-open", c.address})) << c.address;
    else
      EXPECT_TRUE(argv.empty()) << c.address;
    EXPECT_EQ(engine::platform::IsOpenableAddress(c.address), c.accepted) << c.address;
  }
  // The prefix is 20 characters, so this address has 3020, and its length is the only thing that
  // sets it apart from the accepted ones.
  EXPECT_TRUE(OpenUrlArgv("https://example.org/" + std::string(3000, 'a')).empty()) << "too long";
}

TEST(OpenUrl, WithoutPermissionAnAcceptedAddressIsOnlyLoggedAndARefusedOneSaysSo) {
  engine::log::EnableCapture(true);
  EXPECT_TRUE(engine::platform::OpenURL("https://example.org/privacy"));
  EXPECT_FALSE(engine::platform::OpenURL("file:///etc/passwd"));
  auto lines = engine::log::TakeCaptured();
  engine::log::EnableCapture(false);
  // Must stop the test on failure, because the checks below index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("open address: https://example.org/privacy"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("refused"), std::string::npos) << lines[1];
}

}  // namespace
