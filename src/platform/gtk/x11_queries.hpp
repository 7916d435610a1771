// Reads of the X server that GDK does not offer: the pointer with its buttons, and the client
// windows the window manager lists (EWMH). Positions come back in logical points (device pixels
// divided by the display's scale), top-left global.
//
// Main thread only. A client that goes away while it is read is left out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <gdk/gdk.h>

#include "platform/desktop/fullscreen_rule.hpp"
#include "platform/window_layer.hpp"

namespace velmora::platform::gtk {

// XQueryPointer on the root window; nullopt when the display is not an X11 one.
std::optional<PointerState> query_pointer(GdkDisplay* display);

// _NET_ACTIVE_WINDOW; nullopt when none is set.
std::optional<std::uint64_t> active_client(GdkDisplay* display);

// _NET_CLIENT_LIST_STACKING (else _NET_CLIENT_LIST), bottom first, each with its process, frame,
// state and type.
std::vector<desktop::ClientWindow> client_windows(GdkDisplay* display);

// Whether the X server offers a path to a GPU (DRI3, DRI2 or the NVIDIA driver's GLX). Without one
// (Xvfb, a remote display) GL is drawn by the CPU; false too when the display is not an X11 one.
bool has_gpu_rendering(GdkDisplay* display);

}  // namespace velmora::platform::gtk
