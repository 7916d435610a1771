// The calendar window (label "calendar"): its opening (one at a time, waiting up to 12 s for the
// page to report ready), the fitting of its frame to the displays, the remembered frame, and its
// pinning to the desktop (kept below other windows, on every workspace, out of the taskbar and the
// pagers) with the retired desktop-bottom mode.
//
// Threading: any thread; window work runs on the main thread. `CalendarState` lives for the
// process and is shared by every calendar command.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_handle.hpp"
#include "secondary_windows/calendar_geometry.hpp"
#include "secondary_windows/calendar_preferences.hpp"

namespace velmora::secondary_windows {

inline constexpr char kCalendarRefreshEvent[] = "calendar-refresh";
inline constexpr char kCalendarFixedStateEvent[] = "calendar-fixed-state";
inline constexpr char kCalendarBottomStateEvent[] = "calendar-bottom-state";

inline constexpr char kCalendarNotReadyText[] = "日历界面尚未就绪，请重新打开日历";
inline constexpr char kCalendarNotReleasedText[] = "。无法释放未就绪的日历窗口：";
inline constexpr char kCalendarBoundsInvalidText[] = "日历窗口尺寸无效";
inline constexpr char kCalendarClosedText[] = "日历窗口已关闭";
inline constexpr char kCalendarNotRespondingText[] = "日历窗口未响应，请重新打开日历";
inline constexpr char kUnknownCalendarActionText[] = "未知日历操作";
inline constexpr char kUnknownBottomActionText[] = "未知日历置底操作";
inline constexpr char kBottomRetiredText[] = "Mac 版已移除日历置底，请使用固定在桌面";
inline constexpr char kPinnedNoMinimizeText[] = "固定在桌面时不可最小化，请先关闭固定";
inline constexpr char kBottomNotRespondingText[] = "日历置底未响应";
inline constexpr char kBottomSupersededText[] = "日历置底操作已被更新的操作替代";

inline constexpr auto kCalendarReadyWait = std::chrono::seconds(12);

class CalendarState {
 public:
  CalendarState(std::filesystem::path folder, UnreadablePreference on_unreadable)
      : preferences(std::move(folder), std::move(on_unreadable)) {}

  CalendarPreferences preferences;
  std::mutex opening;  // held for a whole opening
  std::atomic<bool> pinned{false};
  // Raised by every desktop-bottom action, by a pin action that unpins or shows and focuses, and
  // by building a calendar window: a desktop-bottom step that finds it changed is out of date.
  std::atomic<std::uint64_t> generation{0};

  void set_ready();
  void clear_ready();
  // True once ready, false at the deadline.
  bool wait_ready(std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex ready_mutex_;
  std::condition_variable ready_changed_;
  bool ready_ = false;
};

// The write guard: its refusal, or nothing when account data may be written now.
using CalendarWriteGuard = std::function<std::expected<void, std::string>()>;

std::expected<void, std::string> open_calendar_window(commands::AppHandle app, CalendarState& state,
                                                      const CalendarWriteGuard& write_guard,
                                                      std::optional<CalendarBounds> bounds, bool activate);
// Fits the calendar's current frame to the displays (nothing while minimised or maximised).
std::expected<void, std::string> revalidate_calendar_bounds(commands::AppHandle app);
std::expected<void, std::string> remember_calendar_bounds(CalendarState& state, const CalendarBounds& bounds);

// The pinned state after the action, or its refusal.
std::expected<bool, std::string> calendar_fixed_action(commands::AppHandle app, CalendarState& state,
                                                       std::string_view action);
// Always false, or its refusal.
std::expected<bool, std::string> calendar_bottom_action(commands::AppHandle app, CalendarState& state,
                                                        std::string_view action);

}  // namespace velmora::secondary_windows
