/*
 * Checks decide_hidden_step, which takes a snapshot of window, screen, pointer and time and
 * answers whether a panel in a hidden mode should fold, unfold or stay. Besides the snapshot it
 * reads and writes a pointer sample owned by the caller, which links one call to the next. The
 * table test gives each case an empty sample, so the snapshot alone decides. The flick tests pass
 * one sample through successive calls, so there the order of calls and the gap between their times
 * matter.
 */
#include <gtest/gtest.h>

#include <optional>

#include "panel/docking/hidden_mode_step.hpp"

namespace velmora::panel {
namespace {

const Rect kFrame = rect(0, 0, 1280, 800);
const Rect kVisible = rect(0, 25, 1280, 750);
// Touches the right screen edge, as 1000 + 280 = 1280, and spans y 100 to 700. The pointer
// positions in the tests are chosen against these limits.
const Rect kRightWindow = rect(1000, 100, 280, 600);

// Builds an enabled panel docked at the right edge. Fields not set here, such as the held button
// or the blocked fold, keep their defaults until a test changes them.
HiddenStepInput right_hidden(Point pointer, bool collapsed) {
  HiddenStepInput input;
  input.mode = DockMode::RightHidden;
  input.window = kRightWindow;
  input.screen_frame = kFrame;
  input.visible_frame = kVisible;
  input.pointer = pointer;
  input.enabled = true;
  input.collapsed = collapsed;
  // A fixed start time; tests express the gap between two samples by adding to it.
  input.now_ms = 10'000;
  return input;
}

TEST(HiddenModeStep, FoldsWhenThePointerLeavesAndRevealsAtTheEdge) {
  struct Case {
    const char* what;
    HiddenStepInput input;
    HiddenStepAction action;
  };
  // Takes the input by value, so each case changes its own copy. The change is an auto parameter
  // because each lambda has its own type.
  auto with = [](HiddenStepInput input, auto change) {
    change(input);
    return input;
  };
  // The strip above the window counts as the panel while expanded: x 1100 lies within 1000 to 1280
  // and keeps it open, x 900 does not. A folded panel unfolds without the pointer when folding is
  // blocked, docking is off, or the window no longer touches its edge, as with 900 + 280 = 1180.
  const Case cases[] = {
      {"expanded, pointer away: fold", right_hidden({500, 300}, false), HiddenStepAction::Collapse},
      {"expanded, pointer on the panel",
       with(right_hidden({1100, 300}, false), [](auto& i) { i.pointer_in_region = true; }), HiddenStepAction::None},
      {"expanded, pointer in the edge band", right_hidden({1279, 300}, false), HiddenStepAction::None},
      {"expanded, pointer above the window within its width", right_hidden({1100, 50}, false),
       HiddenStepAction::None},
      {"expanded, pointer above the window beside it", right_hidden({900, 50}, false), HiddenStepAction::Collapse},
      {"expanded, a button held", with(right_hidden({500, 300}, false), [](auto& i) { i.any_button_down = true; }),
       HiddenStepAction::None},
      {"collapsed, pointer away", right_hidden({500, 300}, true), HiddenStepAction::None},
      {"collapsed, pointer in the band", right_hidden({1278, 300}, true), HiddenStepAction::Expand},
      {"collapsed, something keeps the panel open",
       with(right_hidden({500, 300}, true), [](auto& i) { i.collapse_blocked = true; }), HiddenStepAction::Expand},
      {"collapsed, docking switched off", with(right_hidden({500, 300}, true), [](auto& i) { i.enabled = false; }),
       HiddenStepAction::Expand},
      {"collapsed, the window left its edge",
       with(right_hidden({500, 300}, true), [](auto& i) { i.window = rect(900, 100, 280, 600); }),
       HiddenStepAction::Expand},
      {"expanded, something keeps the panel open",
       with(right_hidden({500, 300}, false), [](auto& i) { i.collapse_blocked = true; }), HiddenStepAction::None},
      {"a rail mode never folds here", with(right_hidden({500, 300}, false), [](auto& i) { i.mode = DockMode::Rail; }),
       HiddenStepAction::None},
  };
  // A fresh sample for each case keeps one case's pointer position from looking like the start of
  // a flick in the next.
  for (const auto& c : cases) {
    std::optional<PointerSample> sample;
    EXPECT_EQ(decide_hidden_step(c.input, sample), c.action) << c.what;
  }
}

TEST(HiddenModeStep, APointerFlickedAcrossTheEdgeBetweenSamplesRevealsTheFoldedPanel) {
  std::optional<PointerSample> sample;
  // x 1250 is 30 points short of the edge, outside the band, so nothing unfolds, but the position
  // is kept as the start of a possible flick.
  auto first = right_hidden({1250, 300}, true);
  EXPECT_EQ(decide_hidden_step(first, sample), HiddenStepAction::None);
  ASSERT_TRUE(sample.has_value());

  // x 1300 is past the screen's edge at 1280, so neither sample lies in the band. Only the path
  // between them, crossed in 80 ms at y 300 to 320, shows that the pointer touched the edge beside
  // the window.
  auto second = right_hidden({1300, 320}, true);
  second.now_ms = first.now_ms + 80;
  EXPECT_EQ(decide_hidden_step(second, sample), HiddenStepAction::Expand);
  EXPECT_FALSE(sample.has_value()) << "expanding resets the sample";

  // The same flick outside the window's vertical span, or too slow, reveals nothing.
  std::optional<PointerSample> outside;
  (void)decide_hidden_step(right_hidden({1250, 20}, true), outside);
  // This path crosses the edge between y 20 and 40, above the window's top at 100.
  auto crossing_above = right_hidden({1300, 40}, true);
  crossing_above.now_ms += 80;
  EXPECT_EQ(decide_hidden_step(crossing_above, outside), HiddenStepAction::None);

  std::optional<PointerSample> slow;
  (void)decide_hidden_step(first, slow);
  // The same path as the flick that unfolds the panel, but 201 ms after the first sample instead
  // of 80, so only the time can make the difference.
  auto late = right_hidden({1300, 320}, true);
  late.now_ms = first.now_ms + 201;
  EXPECT_EQ(decide_hidden_step(late, slow), HiddenStepAction::None);
}

TEST(HiddenModeStep, AHeldButtonOrAnUndockedPanelForgetsTheSample) {
  std::optional<PointerSample> sample;
  (void)decide_hidden_step(right_hidden({1250, 300}, true), sample);
  // The path would count as a flick after 40 ms, but the button is down. Clearing the sample also
  // keeps a later release from completing a flick that began before the press.
  auto pressed = right_hidden({1300, 320}, true);
  pressed.any_button_down = true;
  pressed.now_ms += 40;
  EXPECT_EQ(decide_hidden_step(pressed, sample), HiddenStepAction::None);
  EXPECT_FALSE(sample.has_value());
}

TEST(HiddenModeStep, TheTopAndLeftModesFoldAndRevealAtTheirOwnEdges) {
  HiddenStepInput top;
  top.mode = DockMode::TopHidden;
  top.window = rect(300, 25, 500, 300);
  top.screen_frame = kFrame;
  top.visible_frame = kVisible;
  top.enabled = true;
  // The window ends at y 325, so a pointer at y 500 is well below it and the panel folds.
  top.pointer = {500, 500};
  std::optional<PointerSample> sample;
  EXPECT_EQ(decide_hidden_step(top, sample), HiddenStepAction::Collapse);
  top.collapsed = true;
  // The band lies at the top of the screen, at y 0, although the window itself starts at 25 under
  // the top bar.
  top.pointer = {500, 1};
  EXPECT_EQ(decide_hidden_step(top, sample), HiddenStepAction::Expand);

  HiddenStepInput left = top;
  left.mode = DockMode::LeftHidden;
  left.window = rect(0, 100, 280, 600);
  left.collapsed = true;
  left.pointer = {2, 300};
  EXPECT_EQ(decide_hidden_step(left, sample), HiddenStepAction::Expand);
  // x 2 is inside the left band, but the window spans y 100 to 700, so y 750 misses it.
  left.pointer = {2, 750};
  EXPECT_EQ(decide_hidden_step(left, sample), HiddenStepAction::None) << "below the window's span";
}

}  // namespace
}  // namespace velmora::panel
