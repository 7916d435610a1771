// Where the main panel's window goes for a dock mode, expanded or collapsed, and the frames of the
// native drag and edge resize.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "panel/dock_mode.hpp"
#include "panel/geometry/rect_math.hpp"

namespace velmora::panel {

struct PanelFrameRequest {
  Rect area;                           // visible frame of the window's screen
  DockMode mode = DockMode::Rail;
  bool expanded = true;
  std::optional<double> rail_width;    // side-rail width; nullopt or 0: not set
  Point origin;                        // the window's current origin
  double height_limit = 0;             // the screen frame's height
  Size size;                           // requested size
  double scale = 1;                    // UI scale
};

Rect rail_panel_geometry(const PanelFrameRequest& request);

// The eight compass names an edge resize accepts.
enum class ResizeDirection { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };
std::optional<ResizeDirection> parse_resize_direction(std::string_view text);

// The smallest main panel an edge resize may leave.
inline constexpr Size kPanelMinimumSize{360, 300};

// A window resized from `start` by the pointer's offset (dx, dy) towards `direction`, kept within
// `bounds` and no smaller than `minimum` (itself limited to the bounds).
Rect resize_frame(const Rect& start, const Rect& bounds, double dx, double dy, Size minimum,
                  ResizeDirection direction);

// The panel dragged by the pointer: `start_frame` and `start_pointer` from the drag's start;
// `screen_frame` and `visible` of the screen under the pointer. It cannot cross the docking edge
// (left in the left modes, right otherwise) and stays vertically inside the visible frame.
Rect drag_frame(const Rect& start_frame, Point start_pointer, Point pointer, const Rect& screen_frame,
                const Rect& visible, DockMode mode);

}  // namespace velmora::panel
