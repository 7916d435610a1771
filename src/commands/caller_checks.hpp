// Caller checks shared by the command bodies that accept calls from one window only. Each compares
// the calling window's label (supplied by the native side) and returns the body's refusal text.
// Pure functions; safe from any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::commands {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kNotMainWindowText = "仅主窗口可管理应用生命周期";
inline constexpr std::string_view kNotMainPanelForDataText = "请在主面板的设置－数据中操作";

// Passes for "main"; otherwise "仅主窗口可管理应用生命周期".
std::expected<void, std::string> require_main_window(std::string_view label);
// Passes for "main"; otherwise "请在主面板的设置－数据中操作".
std::expected<void, std::string> require_main_panel_for_data(std::string_view label);

}  // namespace velmora::commands
