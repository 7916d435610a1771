// Opening the secondary windows from outside a page (tray menu, global shortcut): each starts in the
// background and answers through `done`, on a worker, with the refusal when the window cannot open.
//
// Without the calendar's state (a process that never ran setup) the calendar's opener refuses with
// kWindowNotAvailable.
//
// Threading: any thread; `done` runs on a worker of the runtime (or at once without a runtime).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "commands/app_handle.hpp"

namespace velmora::secondary_windows {

inline constexpr std::string_view kWindowNotAvailable = "该窗口暂不可用";

using OpenDone = std::function<void(std::expected<void, std::string>)>;

void spawn_quick_add_open(commands::AppHandle app, OpenDone done);
// The calendar without stored bounds, activated.
void spawn_calendar_interact(commands::AppHandle app, OpenDone done);

}  // namespace velmora::secondary_windows
