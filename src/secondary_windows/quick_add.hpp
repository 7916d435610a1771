// The quick-add window, native side: opening it (build when missing, wait for its page, centre,
// show, focus, tell the page to reset), the page's ready signal, and its own close.
//
// The window is destroyed when it closes, so every opening after a close builds a fresh window and
// waits for its page again; an opening that finds the window still built and ready shows it at once.
//
// Threading: `open_quick_add_window` blocks its caller until the page is ready (at most 8 s) and
// must not run on the main thread, which builds and shows the window; run it on a worker. The
// other functions may be called from any thread. Openings may overlap: all wait on the same
// readiness, which one ready signal completes for every one of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "commands/app_handle.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {

inline constexpr std::string_view kQuickAddResetEvent = "quick-add-reset";
inline constexpr std::chrono::milliseconds kQuickAddReadyWait{8000};

inline constexpr std::string_view kQuickAddPageNotReadyText = "快速添加页面尚未就绪，请重试";
inline constexpr std::string_view kQuickAddWindowGoneText = "快速添加窗口尚未就绪，请稍后重试";
inline constexpr std::string_view kNotQuickAddReadyText = "无效的快速添加窗口";
inline constexpr std::string_view kNotQuickAddHideText = "仅快速添加窗口可关闭自身";

// Whether the page of the current quick-add window has said it is ready. Managed by the first
// opening that needs it; `ready` is false again whenever an opening finds no window.
struct QuickAddReadiness {
  std::mutex mutex;
  std::condition_variable changed;
  bool ready = false;
};

// What an opening depends on besides the shell: the write guard (taken and released at once; its
// refusal is the opening's) and how long the page may take.
struct QuickAddOpening {
  std::function<std::expected<void, std::string>()> write_guard;
  std::chrono::milliseconds ready_wait = kQuickAddReadyWait;
};

// The opening with the account data's write guard and the 8 s wait.
std::expected<void, std::string> open_quick_add_window(commands::AppHandle app);
std::expected<void, std::string> open_quick_add_window(commands::AppHandle app, const QuickAddOpening& opening);

// The page of `caller` is ready; refused for any window but quick add.
std::expected<void, std::string> quick_add_ready(commands::AppHandle app, std::string_view caller);
// Destroys the calling quick-add window; refused for any other window.
std::expected<void, std::string> hide_quick_add(commands::AppHandle app, std::string_view caller);

}  // namespace velmora::secondary_windows
