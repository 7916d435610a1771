// Paints a rail-width preview scene with cairo and Pango: each tab's rounded shape clipped to its
// visible part, its label centred and cut with an ellipsis, the padlock, and the unclipped badge.
//
// Threading: main thread (Pango's font map is not shared between threads here).
#pragma once

#include <filesystem>

#include <cairo.h>

#include "platform/rail_preview_overlay.hpp"
#include "platform/status.hpp"

namespace velmora::platform::gtk {

// Paints `scene`'s rows onto `cr` with the scene's origin at (dx, dy); clears the target first.
void paint_preview_scene(cairo_t* cr, const PreviewScene& scene, double dx = 0, double dy = 0);

// The scene painted as the overlay shows it, as a PNG file of the frame's size (whole pixels),
// written beside `path` and renamed into place.
Status write_preview_png(const PreviewScene& scene, const std::filesystem::path& path);

}  // namespace velmora::platform::gtk
