/*
 * Answers one docking step from the input and a caller-held pointer sample. Cases are tested in a
 * fixed order: wrong mode, panel not held at its edge, pressed button, then the collapsed or open
 * panel.
 */
#include "panel/docking/hidden_mode_step.hpp"

#include <utility>

namespace velmora::panel {
namespace {

// Within the window's width, between the screen's top and the window's top.
bool above_window(const Rect& window, const Rect& screen_frame, Point p) {
  return p.x >= window.position.x && p.x < right_of(window) && p.y >= screen_frame.position.y &&
         p.y < window.position.y;
}

}  // namespace

HiddenStepAction decide_hidden_step(const HiddenStepInput& in, std::optional<PointerSample>& sample) {
  const auto expand_or_nothing = [&] {
    sample.reset();
    return in.collapsed ? HiddenStepAction::Expand : HiddenStepAction::None;
  };
  if (!is_hidden_mode(in.mode)) {
    sample.reset();
    return HiddenStepAction::None;
  }
  // A collapsed panel that may no longer stay folded comes back here, before the button test.
  if (!docked_at_hidden_edge(in.mode, in.window, in.visible_frame) || !in.enabled || in.collapse_blocked) {
    return expand_or_nothing();
  }
  if (in.any_button_down) {
    sample.reset();
    return HiddenStepAction::None;
  }
  bool in_band = in_reveal_band(in.mode, in.window, in.screen_frame, in.pointer);
  if (in.collapsed) {
    const PointerSample current{in.screen_frame, in.pointer, in.mode, in.now_ms};
    // Stored before the band test, so the next step has a predecessor even when nothing happens
    // now.
    const std::optional<PointerSample> previous = std::exchange(sample, current);
    in_band = in_band || heading_crosses_edge(previous, current, in.window);
    return in_band ? expand_or_nothing() : HiddenStepAction::None;
  }
  // Pointing above the window keeps it open: with its top at y 25 on a screen starting at 0, y 10
  // counts.
  if (in.pointer_in_region || in_band || above_window(in.window, in.screen_frame, in.pointer)) {
    return HiddenStepAction::None;
  }
  return HiddenStepAction::Collapse;
}

}  // namespace velmora::panel
