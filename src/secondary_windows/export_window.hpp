// The export window (label "export"): opened beside the main panel, closed or minimised at the
// page's request. While it is open the panel neither folds nor hides (`export_open` with its reveal
// holds); while an export runs the page marks it busy (`export_busy`).
//
// Threading: any thread; the opening runs as one piece of work on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "app_state/window_policy.hpp"
#include "commands/app_handle.hpp"

namespace velmora::secondary_windows {

inline constexpr char kExportRefreshEvent[] = "export-window-refresh";
inline constexpr char kMainPanelMissingText[] = "主面板不可用";
inline constexpr char kExportNotReadyText[] = "导出窗口尚未就绪";

// The reveal holds that opening and closing the export window give the panel.
inline constexpr std::uint64_t kExportOpenHoldMs = 8000;
inline constexpr std::uint64_t kExportClosedHoldMs = 4000;

// The write guard: its refusal, or nothing when account data may be written now.
using WriteGuard = std::function<std::expected<void, std::string>()>;

std::expected<void, std::string> show_export_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                    const WriteGuard& write_guard);
std::expected<void, std::string> hide_export_window(commands::AppHandle app, app_state::WindowPolicy& policy);
std::expected<void, std::string> minimize_export_window(commands::AppHandle app);

// `export_open` set or cleared with its reveal hold: 8,000 ms from now when set, 4,000 when cleared.
void set_export_open(app_state::WindowPolicy& policy, bool open);

}  // namespace velmora::secondary_windows
