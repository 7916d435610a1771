/*
 * Keeps at most one resize and one drag, handing out copies so that callers never hold a lock
 * while they work on the window.
 */
#include "panel/docking/native_sessions.hpp"

#include <utility>

namespace velmora::panel {

// The two locks are taken in turn, never nested, so there is no lock order to keep.
bool NativeSessions::interaction_in_progress() const {
  {
    std::lock_guard lock(resize_mutex_);
    if (resize_) return true;
  }
  std::lock_guard lock(drag_mutex_);
  return drag_.has_value();
}

std::expected<void, std::string> NativeSessions::begin_resize(const ResizeSession& session) {
  std::lock_guard lock(resize_mutex_);
  if (resize_) return std::unexpected(std::string(kResizeBusyText));
  resize_ = session;
  // Raised only for an accepted session; end_resize leaves it set.
  resize_finished_pending.store(true);
  return {};
}

std::optional<ResizeSession> NativeSessions::resize() const {
  std::lock_guard lock(resize_mutex_);
  return resize_;
}

void NativeSessions::end_resize() {
  std::lock_guard lock(resize_mutex_);
  resize_.reset();
}

void NativeSessions::begin_drag(const DragSession& session) {
  std::lock_guard lock(drag_mutex_);
  drag_ = session;
}

std::optional<DragSession> NativeSessions::drag() const {
  std::lock_guard lock(drag_mutex_);
  return drag_;
}

bool NativeSessions::end_drag() {
  std::lock_guard lock(drag_mutex_);
  // Clearing and testing happen under one lock, so of two concurrent callers only one gets true.
  return std::exchange(drag_, std::nullopt).has_value();
}

}  // namespace velmora::panel
