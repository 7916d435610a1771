// Small services of the desktop for the web UI and setup: launch at login (switched and verified),
// the installed font families, system notifications and whether reminders can be shown now.
//
// Threading: any thread. The font query runs on the main thread (handed over with a 5 s limit
// when called from elsewhere); the others call their platform service directly.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/app_handle.hpp"

namespace velmora::system_services {

// Whether the login item is registered; "核对开机启动状态失败：" + the desktop's text on failure.
std::expected<bool, std::string> autostart_is_enabled(commands::AppHandle app);
// Registers or removes the login item and reads the result back.
std::expected<void, std::string> apply_autostart(commands::AppHandle app, bool enable);

// The font families of the desktop, sorted and folded (see sorted_font_families).
std::expected<std::vector<std::string>, std::string> collect_system_fonts(commands::AppHandle app);
// Sorted by each name's Unicode lower-case form (compared byte by byte), then entries equal to
// their predecessor removed; names differing only in letter case both stay. Equal lower-case forms
// are ordered by the names' bytes.
std::vector<std::string> sorted_font_families(std::vector<std::string> families);

// `text` without leading and trailing white space (ASCII and Unicode spaces).
std::string_view trim_white_space(std::string_view text);
// Shows a system notification now; "通知内容为空" for a blank one, a text when it was not shown.
std::expected<void, std::string> show_os_notification(commands::AppHandle app, const std::string& title,
                                                      const std::string& body, std::optional<bool> silent);

// False while the screen is locked or the session is in the background.
bool reminder_desktop_ready(commands::AppHandle app);

}  // namespace velmora::system_services
