// The panel's native drag and edge-resize sessions. The page starts them from a mouse-down; the
// docking step moves or resizes the window while the left button stays down and ends them when it
// is released. While either runs the engine keeps its hands off the window: no collapse, and the
// poll runs at its fast period.
//
// Thread-safe: each session sits behind a lock of its own, taken briefly from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "panel/geometry/panel_frame.hpp"

namespace velmora::panel {

inline constexpr char kResizeCancelledText[] = "WINDOW_RESIZE_CANCELLED";
inline constexpr char kResizeBusyText[] = "窗口正在缩放";
// A resize left open (the button never seen released) ends after this long.
inline constexpr std::uint64_t kResizeSessionLimitMs = 120'000;

struct ResizeSession {
  ResizeDirection direction = ResizeDirection::East;
  std::uint64_t started_ms = 0;  // monotonic
  Rect start_frame;
  Point start_mouse;
};

struct DragSession {
  Rect start_frame;
  Point start_mouse;
};

class NativeSessions {
 public:
  // A resize or a drag is running.
  bool interaction_in_progress() const;

  // Fails with "窗口正在缩放" while a resize runs; sets `resize_finished_pending`.
  std::expected<void, std::string> begin_resize(const ResizeSession& session);
  std::optional<ResizeSession> resize() const;
  void end_resize();

  void begin_drag(const DragSession& session);
  std::optional<DragSession> drag() const;
  // Ends the drag; true when one was running.
  bool end_drag();

  // A resize began and its end has not been reported to the page yet.
  std::atomic<bool> resize_finished_pending{false};

 private:
  mutable std::mutex resize_mutex_;
  std::optional<ResizeSession> resize_;
  mutable std::mutex drag_mutex_;
  std::optional<DragSession> drag_;
};

}  // namespace velmora::panel
