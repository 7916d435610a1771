// Which application window carries a label: each window's web view has its own user content
// manager, tagged with the window's label when the window is made. Main thread only.
#pragma once

#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::platform::gtk {

// Tags the content manager of the window of `label` (done once, when the window is made).
void tag_window_label(WebKitUserContentManager* manager, std::string_view label);

// The label a content manager was tagged with; null for one that belongs to no application window.
const char* window_label_of(WebKitUserContentManager* manager);

// The application window of that label; null when none is open.
GtkWindow* app_window_of_label(std::string_view label);

}  // namespace velmora::platform::gtk
