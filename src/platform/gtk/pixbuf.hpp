// Pictures for GTK: an Image as a GdkPixbuf. Main thread (GdkPixbuf itself is thread-safe, but
// its users here are widgets).
#pragma once

#include <gtk/gtk.h>

#include "platform/image.hpp"

namespace velmora::platform::gtk {

// A new pixbuf holding a copy of the pixels (the caller owns the reference).
GdkPixbuf* pixbuf_of(const Image& image);

// The pixbuf scaled to fit a `side` x `side` square, keeping its proportions (a new reference).
GdkPixbuf* pixbuf_fitting(GdkPixbuf* pixbuf, int side);

}  // namespace velmora::platform::gtk
