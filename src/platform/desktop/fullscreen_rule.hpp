// Whether another application shows a full-screen window over a screen, decided from what the
// window manager publishes about its client windows (EWMH): the active window, the stacking list,
// each client's process, state and type.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/geometry.hpp"

namespace velmora::platform::desktop {

struct ClientWindow {
  std::uint64_t id = 0;
  std::optional<std::int64_t> pid;  // _NET_WM_PID; absent when the client does not say
  Rect frame;                       // top-left global points
  bool fullscreen = false;          // _NET_WM_STATE_FULLSCREEN
  bool hidden = false;              // minimised or otherwise not shown (_NET_WM_STATE_HIDDEN, unmapped)
  bool desktop_or_dock = false;     // _NET_WM_WINDOW_TYPE_DESKTOP or _DOCK: part of the desktop itself
};

// The window covers the screen's frame: it starts within 2 points of the frame's origin on both
// axes and is at least the frame's width and height less 2.
bool covers_screen(const Rect& window, const Rect& screen_frame);

// The active window belongs to another process than `own_pid`, and that process (the active
// window alone when its process is unknown) has a shown full-screen window that covers
// `screen_frame`. No active window, or an active window of our own: false.
bool other_application_fullscreen(std::span<const ClientWindow> clients, std::optional<std::uint64_t> active_window,
                                  std::int64_t own_pid, const Rect& screen_frame);

}  // namespace velmora::platform::desktop
