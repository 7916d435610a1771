/*
 * Checks the bookkeeping of native resizes and drags, where beginning and ending a session changes
 * what interaction_in_progress answers. A resize also raises resize_finished_pending as it begins,
 * and that flag outlives the session.
 */
#include <gtest/gtest.h>

#include "panel/docking/native_sessions.hpp"

namespace velmora::panel {
namespace {

TEST(NativeSessions, ASecondResizeWhileOneRunsIsRefusedAndKeepsTheFirst) {
  NativeSessions sessions;
  EXPECT_FALSE(sessions.interaction_in_progress());
  ASSERT_TRUE(sessions.begin_resize({ResizeDirection::West, 5, rect(900, 0, 380, 800), {901, 400}}));
  EXPECT_TRUE(sessions.resize_finished_pending.load());
  EXPECT_TRUE(sessions.interaction_in_progress());

  // Asks for a different direction, so finding West afterwards shows that the refused request did
  // not overwrite the running one.
  const auto second = sessions.begin_resize({ResizeDirection::East, 9, rect(0, 0, 1, 1), {0, 0}});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "窗口正在缩放");
  EXPECT_EQ(sessions.resize()->direction, ResizeDirection::West);

  sessions.end_resize();
  EXPECT_FALSE(sessions.interaction_in_progress());
  EXPECT_TRUE(sessions.resize_finished_pending.load()) << "the end is reported by the step, not here";
}

TEST(NativeSessions, ADragCountsAsAnInteractionUntilItEnds) {
  NativeSessions sessions;
  // The result says whether a drag was running, so ending twice is harmless and answers false.
  EXPECT_FALSE(sessions.end_drag());
  sessions.begin_drag({rect(900, 0, 380, 800), {1000, 10}});
  EXPECT_TRUE(sessions.interaction_in_progress());
  EXPECT_TRUE(sessions.end_drag());
  EXPECT_FALSE(sessions.end_drag());
  EXPECT_FALSE(sessions.interaction_in_progress());
}

}  // namespace
}  // namespace velmora::panel
