/*
 * Decides from plain geometry whether a panel in a hidden mode rests at its edge and whether the
 * pointer asks for it. in_reveal_band judges a single position, while heading_crosses_edge judges
 * the segment between two samples that the caller supplies, so it also catches a pointer that
 * jumped over the band. Modes without a hidden edge give false throughout.
 */
#include "panel/geometry/reveal.hpp"

#include <cmath>

namespace velmora::panel {

bool docked_at_hidden_edge(DockMode mode, const Rect& window, const Rect& visible) {
  switch (mode) {
    case DockMode::LeftHidden:
      return std::abs(window.position.x - visible.position.x) <= 4;
    case DockMode::TopHidden:
      return std::abs(window.position.y - visible.position.y) <= 2;
    case DockMode::RightHidden:
      return std::abs(right_of(window) - right_of(visible)) <= 4;
    default:
      return false;
  }
}

bool in_reveal_band(DockMode mode, const Rect& window, const Rect& frame, Point p) {
  const bool within_width = p.x >= window.position.x && p.x < right_of(window);
  const bool within_height = p.y >= window.position.y && p.y < bottom_of(window);
  switch (mode) {
    case DockMode::TopHidden:
      // The band starts at the screen's edge and ends 4 points past the window's top, so it also
      // covers any gap between them: with the screen at 0 and the window at 25, y from 0 up to but
      // not including 29 counts.
      return within_width && p.y >= frame.position.y && p.y < std::max(window.position.y, frame.position.y) + 4;
    case DockMode::LeftHidden:
      return within_height && p.x >= frame.position.x && p.x < std::max(window.position.x, frame.position.x) + 4;
    case DockMode::RightHidden:
      return within_height && p.x >= std::min(right_of(window), right_of(frame)) - 4 && p.x < right_of(frame);
    default:
      return false;
  }
}

bool heading_crosses_edge(const std::optional<PointerSample>& previous, const PointerSample& current,
                          const Rect& window) {
  if (!previous || previous->mode != current.mode || previous->screen_frame != current.screen_frame) return false;
  // Times are unsigned, so a sample that runs backwards is ruled out before the subtraction can
  // wrap. A gap of exactly 200 ms still counts.
  if (current.time_ms < previous->time_ms || current.time_ms - previous->time_ms > 200) return false;

  const Rect& frame = current.screen_frame;
  double edge = 0, span_start = 0, span_end = 0;
  bool across_is_x = true;
  switch (current.mode) {
    case DockMode::RightHidden:
      edge = right_of(frame);
      break;
    case DockMode::LeftHidden:
      edge = frame.position.x;
      break;
    case DockMode::TopHidden:
      edge = frame.position.y;
      across_is_x = false;
      break;
    default:
      return false;
  }
  if (across_is_x) {
    span_start = window.position.y;
    span_end = bottom_of(window);
  } else {
    span_start = window.position.x;
    span_end = right_of(window);
  }
  if (contains(frame, previous->pointer) == contains(frame, current.pointer)) return false;

  const double prev_across = across_is_x ? previous->pointer.x : previous->pointer.y;
  const double cur_across = across_is_x ? current.pointer.x : current.pointer.y;
  const double prev_along = across_is_x ? previous->pointer.y : previous->pointer.x;
  const double cur_along = across_is_x ? current.pointer.y : current.pointer.x;
  // Requiring one side below the edge and the other at or past it also guarantees that the two
  // values differ, so the division below never has a zero divisor.
  const bool crosses = (prev_across < edge && edge <= cur_across) || (cur_across < edge && edge <= prev_across);
  if (!crosses) return false;
  // Linear interpolation along the edge: from (1900, 300) to (1940, 340) with the edge at x 1920,
  // the crossing is at y 300 + 20 × 40 / 40 = 320.
  const double crossing = prev_along + (edge - prev_across) * (cur_along - prev_along) / (cur_across - prev_across);
  return span_start <= crossing && crossing < span_end;
}

}  // namespace velmora::panel
