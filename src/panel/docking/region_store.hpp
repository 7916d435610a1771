// The main panel's interactive region, one per process: absent, the whole window takes clicks;
// present, clicks outside it reach the windows underneath.
//
// Thread-safe: behind one lock; written on the main thread, read by the docking step, the window
// layer and the metrics.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "panel/geometry/interactive_region.hpp"

namespace velmora::panel {

class RegionStore {
 public:
  std::optional<InteractiveRegion> get() const {
    std::lock_guard lock(mutex_);
    return region_;
  }
  void set(InteractiveRegion region) {
    std::lock_guard lock(mutex_);
    region_ = std::move(region);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    region_.reset();
  }
  // A region is set and it hides the panel beside the rail (only the rail shows).
  bool hides_panel() const {
    std::lock_guard lock(mutex_);
    return region_ && !region_->panel_visible;
  }
  // Folds a top rail to its strip: replaces a region that shows the panel (or none) by the strip
  // along the window's top; true when it did.
  bool fold_to_top_strip(double window_width, double scale) {
    std::lock_guard lock(mutex_);
    if (region_ && !region_->panel_visible) return false;
    region_ = collapsed_top_rail_region(window_width, scale);
    return true;
  }
  bool point_inside(const Rect& window_frame, Point point) const {
    std::lock_guard lock(mutex_);
    return point_in_interactive_region(region_, window_frame, point);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<InteractiveRegion> region_;
};

}  // namespace velmora::panel
