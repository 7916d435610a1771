// The displays of the desktop, the pointer's place on them, and word of their changes.
//
// Threading: every method may be called from any thread (see shell.hpp).
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"

namespace velmora::platform {

// A display, in logical points of the desktop's coordinate space.
struct Monitor {
  std::optional<std::string> name;  // the output's name, when the system tells it
  Rect frame;
  Rect work_area;                   // the frame less panels and docks
  double scale_factor = 1;
  bool primary = false;
};

class Screens {
 public:
  virtual ~Screens() = default;

  virtual std::expected<std::vector<Monitor>, std::string> monitors() const = 0;
  // nullopt while the window is not on any display.
  virtual std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const = 0;
  virtual std::expected<Point, std::string> cursor_position() const = 0;
  // `on_change` runs on the main thread whenever a display is added, removed or changes its
  // geometry, work area or scale, when a window's scale factor changes, when the current
  // workspace changes and when the machine wakes from sleep. Registered for the life of the
  // process.
  virtual void observe_display_changes(std::function<void()> on_change) = 0;
};

}  // namespace velmora::platform
