// The rail-width preview overlay: a transparent window above the main window that passes every
// click through and paints the rail's tabs at a proposed width while the user drags a tab's edge.
// It draws a scene already laid out (what to paint where); the rules that lay it out and that
// decide when it closes live with the callers.
//
// Threading: every method runs on the main thread only.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/status.hpp"

namespace velmora::platform {

// An opaque sRGB colour, each channel within 0 ... 1.
struct PreviewColour {
  double red = 0;
  double green = 0;
  double blue = 0;
  bool operator==(const PreviewColour&) const = default;
};

// One line of text centred horizontally in `box` and vertically on the font's line height,
// cut at the end with an ellipsis when it does not fit the box's width. An unknown family falls
// back to the system's user-interface font.
struct PreviewText {
  std::string text;
  std::string font_family;
  double font_size = 11;
  bool bold = false;
  PreviewColour colour;
  Rect box;
  bool operator==(const PreviewText&) const = default;
};

// A message-count bubble: a filled circle with its number. It is never clipped.
struct PreviewBadge {
  Rect oval;
  PreviewColour fill;
  PreviewText number;
  bool operator==(const PreviewBadge&) const = default;
};

// One tab, in the overlay's own coordinates (origin at its top left, y downwards). Everything but
// the badge is clipped to `clip`.
struct PreviewRow {
  Rect shape;
  Rect clip;
  std::array<double, 4> corners{};  // top left, top right, bottom right, bottom left; within the shape
  PreviewColour fill;
  PreviewText label;
  std::optional<Point> padlock;  // top left of the padlock's 7 × 10 box, stroked in the label's colour
  std::optional<PreviewBadge> badge;
  bool operator==(const PreviewRow&) const = default;
};

// `frame`: where the overlay goes, in page points relative to the top-left corner of the main
// window's content.
struct PreviewScene {
  Rect frame;
  std::vector<PreviewRow> rows;
  bool operator==(const PreviewScene&) const = default;
};

class RailPreviewOverlay {
 public:
  virtual ~RailPreviewOverlay() = default;

  // Shows the overlay with `scene` one level above the main window (creating it the first time),
  // or moves and repaints the one shown. Fails with "原生窗口已关闭" when the main window is gone.
  virtual Status show(const PreviewScene& scene) = 0;
  // Closes the overlay and stops its checks; nothing when none is shown.
  virtual void close() = 0;
  virtual bool shown() const = 0;
  // Calls `check` every `interval` while the overlay is shown; `close` stops it. A later call
  // replaces the check.
  virtual void run_checks(std::chrono::milliseconds interval, std::function<void()> check) = 0;
};

}  // namespace velmora::platform
