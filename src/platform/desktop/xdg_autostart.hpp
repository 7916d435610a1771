// Launch at login on a freedesktop desktop: an autostart entry "velmora.desktop" in
// $XDG_CONFIG_HOME/autostart (else $HOME/.config/autostart) that runs the program with its
// launch-at-login argument. Enabling writes the entry atomically; disabling removes it. An entry
// that exists counts as registered unless it is switched off ("Hidden=true" or
// "X-GNOME-Autostart-enabled=false", the ways desktops let users turn an entry off).
//
// Threading: any thread; the environment is read on every call.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/autostart.hpp"

namespace velmora::platform::desktop {

inline constexpr std::string_view kAutostartEntryName = "velmora.desktop";

// The running executable (/proc/self/exe), for the Exec line.
std::expected<std::filesystem::path, std::string> running_program();

// The autostart folder of the current user.
std::expected<std::filesystem::path, std::string> autostart_folder();

// One argument of an Exec line: quoted when asked or when it holds a reserved character, with the
// escapes of the quoting rule and then those of a string value, and "%" doubled.
std::string exec_argument(std::string_view argument, bool always_quote = false);

// The whole entry for the program and its arguments.
std::string autostart_entry(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Whether an entry's text registers the program: it has a [Desktop Entry] group and is not
// switched off in it.
bool entry_enabled(std::string_view text);

class XdgAutostart final : public Autostart {
 public:
  // `program` must be absolute (the running executable).
  XdgAutostart(std::filesystem::path program, std::vector<std::string> arguments);

  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;
  std::expected<bool, std::string> is_enabled() const override;

 private:
  std::filesystem::path program_;
  std::vector<std::string> arguments_;
};

}  // namespace velmora::platform::desktop
