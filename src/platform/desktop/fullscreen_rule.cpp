/*
 * Finds the active window among the clients, takes its process as the front application and looks
 * for a covering full-screen window of that process.
 */
#include "platform/desktop/fullscreen_rule.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::platform::desktop {

bool covers_screen(const Rect& window, const Rect& screen_frame) {
  constexpr double tolerance = 2;
  // On a 1920x1080 screen at (0, 0), a window at (1, -2) sized 1918x1078 passes and a width of
  // 1917 fails; larger sizes have no limit.
  return std::abs(window.position.x - screen_frame.position.x) <= tolerance &&
         std::abs(window.position.y - screen_frame.position.y) <= tolerance &&
         window.size.width >= screen_frame.size.width - tolerance &&
         window.size.height >= screen_frame.size.height - tolerance;
}

bool other_application_fullscreen(std::span<const ClientWindow> clients, std::optional<std::uint64_t> active_window,
                                  std::int64_t own_pid, const Rect& screen_frame) {
  if (!active_window) return false;
  const auto active = std::find_if(clients.begin(), clients.end(),
                                   [&](const ClientWindow& c) { return c.id == *active_window; });
  if (active == clients.end()) return false;
  const std::optional<std::int64_t> front_pid = active->pid;
  // An absent pid never equals `own_pid`, so an unknown process counts as another application.
  if (front_pid == own_pid) return false;
  return std::any_of(clients.begin(), clients.end(), [&](const ClientWindow& c) {
    // Comparing two absent pids would match every client without one.
    const bool of_front_application = front_pid ? c.pid == front_pid : c.id == active->id;
    return of_front_application && c.fullscreen && !c.hidden && !c.desktop_or_dock && covers_screen(c.frame, screen_frame);
  });
}

}  // namespace velmora::platform::desktop
