// The shortcut settings: the bindings of every shortcut of the web UI (id -> combination text, kept
// as sent within the limits below) and the two global ones among them that this program registers
// with the desktop, `showPanel` and `quickAdd`, with the text of the last registration problem of
// each. `shortcuts.json` in the app data folder holds them.
//
// Threading: `ShortcutSettingsState` is shared by the command thread, setup and the key handlers;
// its mutex is held from reading the bindings to storing the result, across the calls into the
// desktop and the file write, so changes and recording switches never interleave. The change event
// is sent after the mutex is released.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/events.hpp"
#include "platform/global_shortcuts.hpp"

namespace velmora::global_shortcuts {

// Ordered by the ids' bytes, as the file and the replies list them.
using Bindings = std::map<std::string, std::string>;
using Errors = std::map<std::string, std::string>;

struct ShortcutSettings {
  Bindings bindings;
  Errors errors;
};

inline constexpr std::string_view kShortcutsFile = "shortcuts.json";
inline constexpr std::string_view kChangedEvent = "velmora-shortcuts-changed";
inline constexpr std::size_t kMaxBindings = 64;
inline constexpr std::size_t kMaxIdBytes = 40;
inline constexpr std::size_t kMaxCombinationBytes = 60;

// The global shortcuts by index: 0 shows the panel, 1 opens quick add. The defaults are those of the
// web UI's table on this platform: the Super key belongs to the desktop here, so none is grabbed.
struct GlobalAction {
  std::string_view id;
  std::string_view default_combination;
  std::string_view format_error;
};
inline constexpr std::array<GlobalAction, 2> kGlobalActions{
    GlobalAction{"showPanel", "Ctrl+Shift+Space", "显示主面板快捷键格式不正确"},
    GlobalAction{"quickAdd", "Ctrl+Shift+Enter", "快速添加快捷键格式不正确"},
};

using HotkeyPair = std::array<platform::GlobalHotkey, 2>;
// Runs the action of a pressed global shortcut (by index); only starts it and returns.
using PressedAction = std::function<void(std::size_t index)>;

struct ShortcutSettingsState {
  ShortcutSettingsState(std::filesystem::path file, PressedAction pressed)
      : path(std::move(file)), on_pressed(std::move(pressed)) {}

  const std::filesystem::path path;
  const PressedAction on_pressed;
  std::mutex mutex;
  Bindings bindings;  // guarded by `mutex`
  Errors errors;      // guarded by `mutex`
  std::atomic<bool> recording{false};  // changed only while `mutex` is held
};

// What the procedures need besides the state: the desktop's hotkeys and the pages to tell.
struct ShortcutServices {
  platform::GlobalShortcuts& facility;
  platform::Events* events = nullptr;
};

// {"bindings": {...}, "errors": {...}} in that order.
nlohmann::ordered_json settings_json(const ShortcutSettings& settings);

// "Meta" parts read as "Super"; then the desktop's parse of the text.
std::expected<platform::GlobalHotkey, std::string> normalize_accelerator(std::string_view text);
// The two global hotkeys (absent ids take their defaults), or the text of the first bad one, or
// "两个全局快捷键不能相同".
std::expected<HotkeyPair, std::string> normalize_shortcut_bindings(const Bindings& bindings);

// A copy of bindings and errors.
ShortcutSettings shortcut_settings_snapshot(ShortcutSettingsState& state);
// Validates, registers the changed global shortcuts, saves `shortcuts.json`, and rolls all of it
// back on any failure; on success sends the change event and answers the new settings.
std::expected<ShortcutSettings, std::string> update_shortcut_settings(ShortcutServices services,
                                                                      ShortcutSettingsState& state, Bindings bindings);
// Suspends (true) or resumes (false) both global shortcuts while the user records a combination.
std::expected<void, std::string> set_shortcut_recording(ShortcutServices services, ShortcutSettingsState& state,
                                                        bool active);

// Start-up: the bindings of `shortcuts.json` (defaults where absent or unreadable), both global
// shortcuts registered, a registration problem kept under its id. The file is not rewritten.
void restore_global_shortcuts(ShortcutServices services, ShortcutSettingsState& state);

// The bindings of a stored settings text: its "bindings" member when that is an object of strings;
// empty for anything else.
Bindings stored_bindings(std::string_view text);

// The bindings argument of `set_shortcut_settings`: an object of strings.
std::expected<Bindings, std::string> read_bindings(const nlohmann::json& value);

}  // namespace velmora::global_shortcuts
