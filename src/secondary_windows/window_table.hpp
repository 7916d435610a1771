// How each secondary window is built: label, page, title, sizes and looks, in one table that every
// opener builds its window from. Every window here is built hidden; its own opener places and shows
// it. Sizes are logical points. Pure data; safe from any thread.
#pragma once

#include <string_view>

#include "platform/windows.hpp"

namespace velmora::secondary_windows {

inline constexpr std::string_view kQuickAddLabel = "quick-add";
inline constexpr std::string_view kTodoEditorLabel = "todo-editor";
inline constexpr std::string_view kCalendarLabel = "calendar";
inline constexpr std::string_view kExportLabel = "export";
inline constexpr std::string_view kSettingsLabel = "settings";

enum class SecondaryWindow { quick_add, todo_editor, calendar, export_window };

platform::WindowOptions window_options(SecondaryWindow window);

// The settings window for one page and opening attempt, a child of `main`. Both values must have
// been checked by the caller (they go into the page's query as they are).
platform::WindowOptions settings_window_options(std::string_view page, std::string_view attempt);

}  // namespace velmora::secondary_windows
