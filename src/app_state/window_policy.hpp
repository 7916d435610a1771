// `WindowPolicy`: how the main panel docks and collapses, and which other windows currently keep it
// open. Shared by the commands that configure it, the docking thread that acts on it, and the
// secondary windows, the image preview and the note windows that hold the panel open.
//
// Thread-safe: every field is an atomic of its own (flags, deadlines, counters), read and written
// without a common lock, so a reader may see a mix of old and new fields and no operation relies on
// reading several consistently; the two payload slots have a lock each. Deadlines are milliseconds
// of the monotonic clock (0: none) and only ever raised through an atomic maximum
// (panel/window_policy_rules.hpp), so concurrent holds never shorten one another.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace velmora::app_state {

// The narrowest expanded panel, and the width when the settings hold none.
inline constexpr double kMinExpandedWidth = 360;
inline constexpr double kDefaultExpandedWidth = 500;

// A value handed from one window to another, behind its own lock.
template <typename T>
class PayloadSlot {
 public:
  void put(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }
  std::optional<T> peek() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

struct WindowPolicy {
  WindowPolicy(bool auto_collapse, bool on_top, double width)
      : expanded_width(width), enabled(auto_collapse), always_on_top(on_top) {}

  // Pending payload of the to-do editor window.
  PayloadSlot<nlohmann::json> todo_editor_payload;
  // The dock mode's number (panel/dock_mode.hpp); 0 is the rail at the right edge.
  std::atomic<std::uint8_t> dock_mode{0};
  // Incremented each time the image preview is shown.
  std::atomic<std::uint64_t> preview_generation{0};
  // Until then the panel must not collapse.
  std::atomic<std::uint64_t> reveal_hold_until{0};
  // End of a layout transition the page announced; collapse waits until then.
  std::atomic<std::uint64_t> transition_until{0};
  // Incremented whenever the main window's surface is reconfigured, so a stalled restore can tell
  // it is out of date.
  std::atomic<std::uint64_t> surface_generation{0};
  // Width of the expanded panel, in logical pixels.
  std::atomic<double> expanded_width;
  // What the image preview window shows, as the page sent it.
  PayloadSlot<nlohmann::json> preview_payload;
  // Stop edge docking while another application shows a full-screen window.
  std::atomic<bool> pause_edge_fullscreen{false};
  // Rail modes: shrunk to the rail; hidden modes: ordered out.
  std::atomic<bool> collapsed{false};
  // Automatic side collapse is on.
  std::atomic<bool> enabled;
  // The page collapses the side rail itself.
  std::atomic<bool> webview_side_rail_collapse{false};
  // The page reports a modal interaction (menu, drag, dialog).
  std::atomic<bool> ui_or_interaction_blocked{false};
  std::atomic<bool> avatar_picker_open{false};
  // An export runs or shows its result.
  std::atomic<bool> export_busy{false};
  std::atomic<bool> editor_open{false};
  // The settings window is open or opening.
  std::atomic<bool> settings_open{false};
  // The settings window asked to keep the panel open.
  std::atomic<bool> settings_panel_hold{false};
  std::atomic<bool> preview_open{false};
  // While the preview is open, one of the application's windows has focus.
  std::atomic<bool> preview_focused{false};
  // The preview page reported that it loaded.
  std::atomic<bool> preview_ready{false};
  std::atomic<bool> export_open{false};
  // The editor just closed and asked to keep the panel open.
  std::atomic<bool> editor_close_grace{false};
  // The user hid the panel (to the taskbar or tray); also set at a hidden start.
  std::atomic<bool> hidden_to_dock{false};
  std::atomic<bool> always_on_top;
  // The page has told whether login is required; never cleared once set.
  std::atomic<bool> surface_configured{false};
  // The surface was shown and focused since its last reconfiguration.
  std::atomic<bool> surface_shown{false};
  // The page shows the sign-in surface until it says otherwise.
  std::atomic<bool> login_required{true};
  // An activation arrived before the surface was configured; consumed by an exchange.
  std::atomic<bool> activation_pending{false};
};

}  // namespace velmora::app_state
