#pragma once
// Renderer tests need a display. On a developer's machine without one they skip; in CI (the
// environment variable CI is set, and ./test.sh gives the suite its own Xvfb) a missing display
// means the renderer went untested, so the test fails instead.
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#define UC_REQUIRE_DISPLAY()                                                                     \
  do {                                                                                           \
    if (!engine::render::DisplayAvailable()) {                                                   \
      if (std::getenv("CI")) FAIL() << "no display in CI: the renderer tests cannot run";        \
      GTEST_SKIP() << "no display: renderer tests skipped";                                      \
    }                                                                                            \
  } while (0)
