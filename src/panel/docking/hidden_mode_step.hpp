// The hidden modes' part of the docking step: the panel at its edge folds away (is ordered out) as
// soon as the pointer leaves it, and comes back when the pointer touches the screen edge beside it
// or is seen crossing that edge between two samples.
//
// Pure function; the caller owns the sample and carries out the answer.
#pragma once

#include <cstdint>
#include <optional>

#include "panel/geometry/reveal.hpp"

namespace velmora::panel {

struct HiddenStepInput {
  DockMode mode = DockMode::RightHidden;
  Rect window;
  Rect screen_frame;
  Rect visible_frame;
  Point pointer;
  bool any_button_down = false;
  bool enabled = false;
  bool collapse_blocked = false;
  bool collapsed = false;
  bool pointer_in_region = false;
  std::uint64_t now_ms = 0;
};

enum class HiddenStepAction {
  None,
  // collapsed = false, hold 500 ms, order front, "native-window-expanded"
  Expand,
  // collapsed = true, order out, "native-window-collapsed"
  Collapse,
};

// Updates `sample` (reset, or the new sample for the heading prediction) and answers what to do.
HiddenStepAction decide_hidden_step(const HiddenStepInput& input, std::optional<PointerSample>& sample);

}  // namespace velmora::panel
