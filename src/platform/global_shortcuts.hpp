// System-wide key combinations: the desktop delivers a registered combination to this program
// whichever application is in front. A combination is a `GlobalHotkey`; `parse_hotkey` reads the
// text form ("Ctrl+Shift+Space", modifiers in any letter case and order, exactly one key).
//
// On Linux the combinations are X11 key grabs on the root window (with the NumLock and CapsLock
// variants); a combination another X client already grabbed is refused at once, never later.
//
// Threading: every method may be called from any thread; `pressed` runs on the main thread and
// must only start work and return.
#pragma once

#include <compare>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/status.hpp"

namespace velmora::platform {

struct GlobalHotkey {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  // A key name of the text form: "A".."Z", "0".."9", "F1".."F24", "Space", "Enter", "ArrowUp", ...,
  // or one printable ASCII character.
  std::string key;

  // "Ctrl+Alt+Shift+Super+<key>" with only the modifiers held: the same for the same hotkey.
  std::string id() const;
  friend bool operator==(const GlobalHotkey&, const GlobalHotkey&) = default;
};

// Reads "Mod+Mod+Key": the modifier words "Shift"; "Control" or "Ctrl"; "Alt" or "Option"; "Super",
// "Cmd" or "Command" (any letter case), each at most once, and one key of the names above (named keys
// in any letter case). Fails with a text naming what could not be read.
std::expected<GlobalHotkey, std::string> parse_hotkey(std::string_view text);

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;

  // Grabs the hotkey; fails with the desktop's reason (taken by another program, no key of that
  // name on this keyboard, already registered here).
  virtual Status register_hotkey(const GlobalHotkey& hotkey, std::function<void()> pressed) = 0;
  // Releases it; fails when it is not registered.
  virtual Status unregister_hotkey(const GlobalHotkey& hotkey) = 0;
  virtual bool is_registered(const GlobalHotkey& hotkey) const = 0;
};

}  // namespace velmora::platform
