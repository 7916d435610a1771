/*
 * Converts RGBA images into pixbufs and shrinks them for use as icons, handing the caller a
 * reference to release in every case.
 */
#include "platform/gtk/pixbuf.hpp"

#include <algorithm>

namespace velmora::platform::gtk {

GdkPixbuf* pixbuf_of(const Image& image) {
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width) * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

GdkPixbuf* pixbuf_fitting(GdkPixbuf* pixbuf, int side) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  if (width <= side && height <= side) return GDK_PIXBUF(g_object_ref(pixbuf));
  // The longer side becomes `side`: 64 x 32 fitted to 16 gives 16 x 8. For 100 x 2 the height
  // would truncate to 0, so it is held at 1.
  const double scale = static_cast<double>(side) / std::max(width, height);
  return gdk_pixbuf_scale_simple(pixbuf, std::max(1, static_cast<int>(width * scale)),
                                 std::max(1, static_cast<int>(height * scale)), GDK_INTERP_BILINEAR);
}

}  // namespace velmora::platform::gtk
