// Whether the Dock icon is hidden, kept across starts in `macos-dock.json` (one JSON boolean: true =
// hidden; anything else, or no file, means shown).
//
// On Linux the Dock icon is the program's presence in the taskbar: while it is hidden every window
// carries the skip-taskbar hint, and the tray icon is the way back.
//
// Threading: `DockPreferences` is shared; `hidden` is atomic and written only by
// set_dock_icon_visible, the tray-menu flag sits behind the mutex.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora::tray_menus {

inline constexpr std::string_view kDockFile = "macos-dock.json";

struct DockPreferences {
  explicit DockPreferences(std::filesystem::path file) : path(std::move(file)) {}

  const std::filesystem::path path;
  std::atomic<bool> hidden{false};
  std::mutex mutex;
  bool tray_menu_built = false;  // the tray menu carries the toggle item; guarded by `mutex`
};

// The toggle item's text for a hidden (true) or shown Dock icon.
std::string_view dock_toggle_label(bool hidden);

// Writes "true" or "false" (no line feed) atomically, creating the folder when missing.
std::expected<void, std::string> save_dock_preferences(const std::filesystem::path& path, bool hidden);

// True only when the file holds exactly the JSON value true.
bool stored_dock_hidden(const std::filesystem::path& path);

}  // namespace velmora::tray_menus
