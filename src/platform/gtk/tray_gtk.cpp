/*
 * Keeps one indicator per tray id and carries each change to it on the main thread. Every setter
 * goes through on_icon, which finds the icon and hands it to a small change function; create and
 * remove do their own lookup. The indicator shows a PNG that show_picture writes to disk, and a
 * menu that show_menu builds and the icon owns. The icon map belongs to the main thread, while a
 * locked set of ids mirrors it for exists(). Replacements follow one order: the new file or menu
 * is in place before the old one goes.
 */
#include "platform/gtk/tray_gtk.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/gtk/pixbuf.hpp"

namespace velmora::platform::gtk {

struct GtkTray::Icon {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;  // our own reference
  std::shared_ptr<const Image> image;
  std::optional<std::string> folder;
  std::optional<std::string> tooltip;
  std::optional<std::string> secondary_item;
  std::string file;           // the picture the host reads now, empty when none
  bool visible = true;

  // Hides the item before releasing it and removes the picture last, since the host may read it
  // while the item is shown. The null checks matter for an icon whose creation stopped early: when
  // its first picture fails, it has an indicator but no menu.
  ~Icon() {
    if (indicator != nullptr) {
      app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator);
    }
    if (menu != nullptr) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
    if (!file.empty()) std::remove(file.c_str());
  }
};

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// The indicator's id becomes part of a bus object path: keep letters, digits, '-' and '_'.
std::string indicator_id(std::string_view id) {
  std::string out = "velmora-";
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    // Works byte by byte: "note.main" gives "velmora-note_main", and a letter of two UTF-8 bytes
    // gives two underscores.
    out.push_back(plain ? c : '_');
  }
  return out;
}

std::string default_folder() {
  return (std::filesystem::path(g_get_user_runtime_dir()) / "velmora-tray").string();
}

// The picture of an icon: its own image, else the application's default window icon.
GdkPixbuf* picture_of(const std::shared_ptr<const Image>& image) {
  if (image != nullptr) return pixbuf_of(*image);
  GList* icons = gtk_window_get_default_icon_list();
  GdkPixbuf* best = nullptr;
  for (GList* node = icons; node != nullptr; node = node->next) {
    auto* candidate = GDK_PIXBUF(node->data);
    // The widest picture wins, and the first one on a tie: widths 32, 128, 128 pick the second.
    if (best == nullptr || gdk_pixbuf_get_width(candidate) > gdk_pixbuf_get_width(best)) best = candidate;
  }
  // The list does not own its pictures, so the chosen one gets a reference of its own before the
  // list is freed; show_picture releases it.
  if (best != nullptr) g_object_ref(best);
  g_list_free(icons);
  return best;
}

}  // namespace

GtkTray::GtkTray(MainLoop& main_loop, GtkMenus& menus) : main_loop_(main_loop), menus_(menus) {
  // Asynchronous: without a session bus the "vanished" handler runs and nothing blocks.
  watch_ = g_bus_watch_name(
      G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) { static_cast<GtkTray*>(self)->host_ = true; },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<GtkTray*>(self)->host_ = false; }, this,
      nullptr);
}

GtkTray::~GtkTray() {
  // The watch ends first, because its handlers write host_ through a bare pointer to this object.
  if (watch_ != 0) g_bus_unwatch_name(watch_);
  icons_.clear();
}

template <class Change>
Status GtkTray::on_icon(std::string_view id, Change change) {
  // Starts as the "missing" error and is overwritten only when the icon is found. It is shared,
  // not a plain local, so that the work still has a valid place to write should this call return
  // first. A failure of the runner itself takes precedence over it.
  auto outcome = std::make_shared<Status>(std::unexpected(tray_missing_text(id)));
  auto done = main_loop_.run_on_main([this, key = std::string(id), change = std::move(change), outcome]() mutable {
    auto it = icons_.find(key);
    if (it == icons_.end()) return;
    *outcome = change(*it->second);
  });
  if (!done) return done;
  return *outcome;
}

namespace {

// Writes the icon's picture as a new file and points the indicator at it; the old file goes.
Status show_picture(GtkTray::Icon& icon, unsigned long& next_file) {
  GdkPixbuf* picture = picture_of(icon.image);
  if (picture == nullptr) {
    // With no picture at all the indicator gets an icon name from the theme. The old file goes
    // only after the indicator has stopped pointing at it.
    app_indicator_set_icon_full(icon.indicator, "application-x-executable", icon.tooltip.value_or("").c_str());
    if (!icon.file.empty()) std::remove(icon.file.c_str());
    icon.file.clear();
    return {};
  }
  const std::string folder = icon.folder.value_or(default_folder());
  // Succeeds when the folder already exists; the mode applies only to folders made here.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    g_object_unref(picture);
    return std::unexpected("无法创建托盘图标目录：" + folder);
  }
  // The process id keeps running instances that share a folder apart, and the counter gives each
  // picture a fresh name: process 4242 with next_file_ at 7 writes velmora-tray-4242-7.png, then 8
  // is next. A number is used up even when the save fails.
  const std::string stem = "velmora-tray-" + std::to_string(::getpid()) + "-" + std::to_string(next_file++);
  const std::string path = (std::filesystem::path(folder) / (stem + ".png")).string();
  // Lies beside the final file so that the rename stays within one file system, where it takes
  // effect in one step.
  const std::string partial = path + ".partial";
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(picture, partial.c_str(), "png", &error, nullptr);
  g_object_unref(picture);
  if (!saved) {
    std::string text = "无法写入托盘图标：" + std::string(error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    std::remove(partial.c_str());
    return std::unexpected(std::move(text));
  }
  // The host may read the file at any moment: it appears whole, under its final name.
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    return std::unexpected("无法写入托盘图标：" + path);
  }
  // The host looks the picture up by icon name in this folder, which is why the indicator gets the
  // stem without ".png".
  app_indicator_set_icon_theme_path(icon.indicator, folder.c_str());
  app_indicator_set_icon_full(icon.indicator, stem.c_str(), icon.tooltip.value_or("").c_str());
  // Reached only on success: after each failure above, the old file and icon.file are still in
  // place and still match the indicator.
  if (!icon.file.empty()) std::remove(icon.file.c_str());
  icon.file = path;
  return {};
}

void show_menu(GtkTray::Icon& icon, GtkMenus& menus, const std::optional<Menu>& menu) {
  // Hosts show no item without a menu: an icon without one gets an empty menu.
  GtkWidget* widget = menus.build_menu(menu.value_or(Menu{}));
  // Takes a reference of our own, held until the next menu replaces this one or the icon is
  // destroyed.
  g_object_ref_sink(widget);
  app_indicator_set_menu(icon.indicator, GTK_MENU(widget));
  GtkWidget* secondary = nullptr;
  if (icon.secondary_item) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* node = children; node != nullptr; node = node->next) {
      const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(node->data), kMenuItemIdKey));
      // Looks at the top level of the menu only; items without an id are skipped, and the last of
      // several equal ids wins.
      if (id != nullptr && *icon.secondary_item == id) secondary = GTK_WIDGET(node->data);
    }
    g_list_free(children);
  }
  // Also called with null, which clears a target that belonged to the previous menu.
  app_indicator_set_secondary_activate_target(icon.indicator, secondary);
  if (icon.menu != nullptr) {
    // The indicator already holds the new menu and target, so nothing it uses is destroyed here.
    gtk_widget_destroy(icon.menu);
    g_object_unref(icon.menu);
  }
  icon.menu = widget;
}

void show_status(GtkTray::Icon& icon) {
  app_indicator_set_status(icon.indicator, icon.visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

}  // namespace

std::expected<bool, std::string> GtkTray::create(const TrayOptions& options) {
  // Holds the "already exists" error until the work below replaces it, so the early return for a
  // known id needs no assignment.
  auto outcome = std::make_shared<std::expected<bool, std::string>>(std::unexpected(tray_exists_text(options.id)));
  auto done = main_loop_.run_on_main([this, options, outcome] {
    if (icons_.contains(options.id)) return;
    auto icon = std::make_unique<Icon>();
    icon->image = options.icon;
    icon->folder = options.icon_folder;
    icon->tooltip = options.tooltip;
    icon->secondary_item = options.secondary_activate_item;
    icon->visible = options.visible;
    icon->indicator =
        app_indicator_new(indicator_id(options.id).c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (auto pictured = show_picture(*icon, next_file_); !pictured) {
      *outcome = std::unexpected(pictured.error());
      // The icon is not in the map yet: returning destroys it with its indicator, and the id stays
      // free for another try.
      return;
    }
    if (options.tooltip) app_indicator_set_title(icon->indicator, options.tooltip->c_str());
    // The second text is the guide for the label's width; the label serves as its own guide.
    if (options.title) app_indicator_set_label(icon->indicator, options.title->c_str(), options.title->c_str());
    show_menu(*icon, menus_, options.menu);
    show_status(*icon);
    icons_.emplace(options.id, std::move(icon));
    {
      std::lock_guard lock(ids_mutex_);
      ids_.insert(options.id);
    }
    *outcome = options.visible && host_.load();
  });
  if (!done) return std::unexpected(done.error());
  // False is not a failure: the icon exists, but it was created hidden or no host is present at
  // the moment.
  return *outcome;
}

bool GtkTray::exists(std::string_view id) const {
  std::lock_guard lock(ids_mutex_);
  return ids_.contains(id);
}

// Erasing the entry runs ~Icon, so this belongs on the main thread. `id` is used again after the
// erase and must not refer to the map's own key; remove passes its own copy.
void GtkTray::forget(const std::string& id) {
  icons_.erase(id);
  std::lock_guard lock(ids_mutex_);
  ids_.erase(id);
}

Status GtkTray::remove(std::string_view id) {
  auto outcome = std::make_shared<Status>(std::unexpected(tray_missing_text(id)));
  auto done = main_loop_.run_on_main([this, key = std::string(id), outcome] {
    if (!icons_.contains(key)) return;
    forget(key);
    *outcome = {};
  });
  if (!done) return done;
  return *outcome;
}

Status GtkTray::set_icon(std::string_view id, std::shared_ptr<const Image> image) {
  return on_icon(id, [this, image = std::move(image)](Icon& icon) mutable {
    icon.image = std::move(image);
    return show_picture(icon, next_file_);
  });
}

Status GtkTray::set_menu(std::string_view id, std::optional<Menu> menu) {
  return on_icon(id, [this, menu = std::move(menu)](Icon& icon) -> Status {
    show_menu(icon, menus_, menu);
    return {};
  });
}

Status GtkTray::set_tooltip(std::string_view id, std::optional<std::string> tooltip) {
  return on_icon(id, [tooltip = std::move(tooltip)](Icon& icon) -> Status {
    icon.tooltip = tooltip;
    // The title carries the tooltip; the copy kept in the icon is what show_picture uses as the
    // description of the next picture.
    app_indicator_set_title(icon.indicator, tooltip ? tooltip->c_str() : "");
    return {};
  });
}

Status GtkTray::set_title(std::string_view id, std::optional<std::string> title) {
  return on_icon(id, [title = std::move(title)](Icon& icon) -> Status {
    // A missing title becomes an empty text, which clears the label.
    const char* text = title ? title->c_str() : "";
    app_indicator_set_label(icon.indicator, text, text);
    return {};
  });
}

Status GtkTray::set_visible(std::string_view id, bool visible) {
  return on_icon(id, [visible](Icon& icon) -> Status {
    icon.visible = visible;
    show_status(icon);
    return {};
  });
}

// Hosts decide how a click opens the menu: nothing to change.
Status GtkTray::set_show_menu_on_left_click(std::string_view id, bool) {
  // Still looks the icon up, so an unknown id gives the same error as in the other setters.
  return on_icon(id, [](Icon&) -> Status { return {}; });
}

Status GtkTray::set_icon_folder(std::string_view id, std::optional<std::string> folder) {
  return on_icon(id, [this, folder = std::move(folder)](Icon& icon) {
    // show_picture reads the folder from the icon, so the new one is set before the attempt. An
    // empty optional means default_folder() again.
    auto previous = std::exchange(icon.folder, folder);
    auto shown = show_picture(icon, next_file_);
    // A folder that cannot take the picture is not kept: the icon stays as it was.
    if (!shown) icon.folder = std::move(previous);
    return shown;
  });
}

void GtkTray::add_listener(TrayListener listener) {
  std::lock_guard lock(ids_mutex_);
  listeners_.push_back(std::move(listener));
}

}  // namespace velmora::platform::gtk
