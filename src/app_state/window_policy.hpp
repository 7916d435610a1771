// `WindowPolicy`: how the main panel docks and collapses, shared by the commands that configure it
// and the threads that act on it. Setup fills it from the stored settings; the fields the docking
// and panel features need are added with them.
//
// Thread-safe: every field is an atomic, read and written without a lock.
#pragma once

#include <atomic>

namespace velmora::app_state {

// The narrowest expanded panel, and the width when the settings hold none.
inline constexpr double kMinExpandedWidth = 360;
inline constexpr double kDefaultExpandedWidth = 500;

struct WindowPolicy {
  WindowPolicy(bool auto_collapse, bool on_top, double width)
      : enabled(auto_collapse), always_on_top(on_top), expanded_width(width) {}

  // Automatic side collapse is on.
  std::atomic<bool> enabled;
  std::atomic<bool> always_on_top;
  // Width of the expanded panel, in logical pixels.
  std::atomic<double> expanded_width;
  // The page shows the sign-in surface until it says otherwise.
  std::atomic<bool> login_required{true};
  // The main window was hidden at start (launch at login with hide-to-tray).
  std::atomic<bool> hidden_to_dock{false};
};

}  // namespace velmora::app_state
