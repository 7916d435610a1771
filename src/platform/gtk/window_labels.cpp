/*
 * Stores a window's label on the content manager of its web view, and finds the window again by
 * walking the toplevels, taking the first web view in each widget tree and comparing its manager's
 * tag. Nothing is cached, so a lookup sees only windows that exist and were tagged by then.
 */
#include "platform/gtk/window_labels.hpp"

#include <string>

namespace velmora::platform::gtk {
namespace {

constexpr const char* kLabelKey = "velmora-window-label";

WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  // The list is a fresh copy whose nodes are freed below; the widgets in it stay owned by the
  // container.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = find_web_view(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

}  // namespace

void tag_window_label(WebKitUserContentManager* manager, std::string_view label) {
  // The manager owns the duplicated text and frees it when it is tagged again or finalized, which
  // ends the life of pointers from window_label_of.
  g_object_set_data_full(G_OBJECT(manager), kLabelKey, g_strdup(std::string(label).c_str()), g_free);
}

const char* window_label_of(WebKitUserContentManager* manager) {
  return manager ? static_cast<const char*>(g_object_get_data(G_OBJECT(manager), kLabelKey)) : nullptr;
}

GtkWindow* app_window_of_label(std::string_view label) {
  GtkWindow* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node != nullptr && found == nullptr; node = node->next) {
    WebKitWebView* view = find_web_view(GTK_WIDGET(node->data));
    if (view == nullptr) continue;
    const char* held = window_label_of(webkit_web_view_get_user_content_manager(view));
    if (held != nullptr && label == held) found = GTK_WINDOW(node->data);
  }
  g_list_free(toplevels);
  return found;
}

}  // namespace velmora::platform::gtk
