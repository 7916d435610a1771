// The tray icon ("velmora-tray"), its menu, its attention marker, the Dock stand-in and the
// handlers of the tray's clicks and menu choices.
//
// The tray is the way back into a program without a taskbar presence: it is re-asserted four times,
// 5 s apart, after it is built (by forced builds and the watchdog's probe, which calls
// build_tray(app, false) every round and rebuilds a missing tray).
//
// Libayatana's indicators report no click on the icon itself, so on Linux the "show" item (and the
// indicator's secondary activation, a middle click in most hosts, which chooses that item) carries
// the left-click body.
//
// Threading: every function may be called from any thread; the platform services hand their work
// to the main thread. `TrayAttention` and `TrayRepairs` are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "commands/app_handle.hpp"
#include "platform/menus.hpp"
#include "platform/tray.hpp"

namespace velmora::tray_menus {

inline constexpr std::string_view kTrayId = "velmora-tray";
inline constexpr std::string_view kTooltip = "Pemblor";
inline constexpr std::string_view kAttentionTooltip = "Pemblor：有待处理消息";
inline constexpr std::string_view kAttentionTitle = "•";

struct TrayAttention {
  std::atomic<bool> active{false};
};

// The re-assertions still owed to a freshly built tray, and when the next one is due (lifecycle
// milliseconds; 0 = unset).
struct TrayRepairs {
  std::atomic<std::uint32_t> left{0};
  std::atomic<std::uint64_t> due_at_ms{0};
};

// The six items, in order, the Dock toggle worded for `dock_hidden`.
platform::Menu tray_menu(bool dock_hidden);

// Creates the tray when missing, else re-asserts it when forced or when a re-assertion is due.
// Does nothing while shutting down or while the Lifecycle's tray hold-off lies ahead.
std::expected<void, std::string> build_tray(commands::AppHandle app, bool force);

// Switches the attention marker; answers the previous flag (false when switching on is refused).
bool apply_tray_attention(commands::AppHandle app, bool active);

// A left-button release on the icon: marker off, "tray-icon-clicked" with the old flag, main surface.
void on_tray_icon_event(commands::AppHandle app, const platform::TrayEvent& event);
// The tray menu's items; other ids are left to other listeners.
void on_menu_event(commands::AppHandle app, const platform::MenuActivation& activation);

// Shows or hides the Dock stand-in (taskbar presence) and remembers the choice.
std::expected<void, std::string> set_dock_icon_visible(commands::AppHandle app, bool visible);

// From now on, a window created while the Dock stand-in is hidden starts off the taskbar, like the
// windows that were there when it was hidden.
void keep_new_windows_off_taskbar_while_hidden(commands::AppHandle app);

}  // namespace velmora::tray_menus
