// The fade's generations: a newer fade supersedes an older one, whose end then does nothing.
#include <gtest/gtest.h>

#include "panel/surface/window_fade.hpp"

namespace velmora::panel::surface {
namespace {

TEST(FadeState, OnlyTheLatestFadeFinishes) {
  FadeState fade;
  const auto hide = fade.begin(false);
  EXPECT_TRUE(fade.hiding());
  const auto show = fade.begin(true);
  EXPECT_FALSE(fade.hiding());
  EXPECT_GT(show, hide);
  EXPECT_FALSE(fade.finish(hide));  // superseded: the window is not ordered out
  EXPECT_TRUE(fade.finish(show));

  const auto second_hide = fade.begin(false);
  EXPECT_TRUE(fade.finish(second_hide));
  EXPECT_FALSE(fade.hiding());
}

}  // namespace
}  // namespace velmora::panel::surface
