/*
 * Turns Menu descriptions into GtkMenu widgets, pops them up over application windows and answers
 * the application menu's accelerators. `fill` builds the items level by level and connects those
 * that can be chosen to `GtkMenus::report`. Accelerators have two separate halves:
 * `show_accelerator` only draws the key beside an item's label, while the key snooper compares
 * real key presses with the installed menu's data, with no widget involved. A click and a matching
 * key press both end in `report`.
 */
#include "platform/gtk/menus_gtk.hpp"

#include <memory>
#include <string>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/pixbuf.hpp"
#include "platform/gtk/window_labels.hpp"

namespace velmora::platform::gtk {
namespace {

constexpr int kMenuIconSide = 16;

// What an item's "activate" handler needs. Each connection owns one, freed by `free_target` when
// the closure goes; `menus` is a bare pointer, so the service must outlive the widgets it built.
struct ItemTarget {
  const GtkMenus* menus;
  std::string id;
  bool check;
};

void free_target(gpointer data, GClosure*) { delete static_cast<ItemTarget*>(data); }

void on_item_activate(GtkMenuItem* item, gpointer data) {
  const auto* target = static_cast<ItemTarget*>(data);
  MenuActivation activation{target->id, std::nullopt};
  // A check item has already switched its state when this runs (the class handler runs first).
  if (target->check) activation.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) != FALSE;
  target->menus->report(activation);
}

// Translates an accelerator's key name into the spelling gdk_keyval_from_name expects, which is
// case-sensitive: "enter" becomes "Return", "f5" becomes "F5". A name that fits no rule is passed
// on unchanged and is left for GDK to recognise or not.
std::string gtk_key_name(const std::string& key) {
  static const std::map<std::string, std::string, std::less<>> kNames{
      {"space", "space"},   {"tab", "Tab"},         {"enter", "Return"},      {"escape", "Escape"},
      {"backspace", "BackSpace"}, {"delete", "Delete"}, {"insert", "Insert"}, {"home", "Home"},
      {"end", "End"},       {"pageup", "Page_Up"},  {"pagedown", "Page_Down"}, {"up", "Up"},
      {"down", "Down"},     {"left", "Left"},       {"right", "Right"},       {"plus", "plus"},
  };
  if (auto it = kNames.find(key); it != kNames.end()) return it->second;
  if (key.size() > 1 && key[0] == 'f') return "F" + key.substr(1);
  return key;
}

// Draws the key beside the label and binds nothing: pressing it has no effect through this widget.
void show_accelerator(GtkWidget* item, const Accelerator& accelerator) {
  guint key = 0;
  if (accelerator.key.size() == 1) {
    key = gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(accelerator.key[0])));
  } else {
    key = gdk_keyval_from_name(gtk_key_name(accelerator.key).c_str());
  }
  // GDK answers VoidSymbol for a name it does not know; such an item simply shows no key.
  if (key == GDK_KEY_VoidSymbol || key == 0) return;
  int modifiers = 0;
  if (accelerator.control) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.super) modifiers |= GDK_SUPER_MASK;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (label != nullptr && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, static_cast<GdkModifierType>(modifiers));
  }
}

// Returns a floating widget that the menu shell takes over on append. A submenu's parent is built
// like a normal item; `fill` hangs the submenu on it afterwards.
GtkWidget* item_widget(const MenuItem& item) {
  switch (item.kind) {
    case MenuItemKind::Separator:
      return gtk_separator_menu_item_new();
    case MenuItemKind::Check: {
      GtkWidget* widget = gtk_check_menu_item_new_with_label(item.text.c_str());
      // Changing the state emits "activate", so it has to happen here, before `fill` connects the
      // handler; otherwise building a menu with a checked item would report a choice.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
      return widget;
    }
    case MenuItemKind::Normal:
    case MenuItemKind::Submenu:
      break;
  }
  if (item.icon == nullptr) return gtk_menu_item_new_with_label(item.text.c_str());
  // The tray host reads item icons only from image menu items (through dbusmenu), so the old
  // widget is used in spite of its deprecation.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* widget = gtk_image_menu_item_new_with_label(item.text.c_str());
  GdkPixbuf* full = pixbuf_of(*item.icon);
  // For an icon that already fits, `small` is the same object as `full` with one more reference,
  // so both are released below in either case. The image widget keeps its own reference.
  GdkPixbuf* small = pixbuf_fitting(full, kMenuIconSide);
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(widget), gtk_image_new_from_pixbuf(small));
  // Without this the desktop's setting for menu images decides whether the icon appears.
  gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(small);
  g_object_unref(full);
  return widget;
}

// Appends a widget for each item to `shell`, calling itself for submenus. Only normal and check
// items get an id and a handler, so opening a submenu reports nothing.
void fill(const GtkMenus& menus, GtkWidget* shell, const std::vector<MenuItem>& items) {
  for (const auto& item : items) {
    GtkWidget* widget = item_widget(item);
    gtk_widget_set_sensitive(widget, item.enabled);
    if (item.accelerator && item.kind != MenuItemKind::Separator) show_accelerator(widget, *item.accelerator);
    if (item.kind == MenuItemKind::Submenu) {
      GtkWidget* submenu = gtk_menu_new();
      fill(menus, submenu, item.items);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else if (item.kind != MenuItemKind::Separator) {
      g_object_set_data_full(G_OBJECT(widget), kMenuItemIdKey, g_strdup(item.id.c_str()), g_free);
      g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate),
                            new ItemTarget{&menus, item.id, item.kind == MenuItemKind::Check}, free_target,
                            GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
  }
  // For a GtkMenu this shows the items but not the menu itself, which stays closed until popped
  // up. A submenu is not a child of its parent menu, so each level has to make its own call.
  gtk_widget_show_all(shell);
}

// Destroying detaches the menu from its window; the unref then drops the reference `popup` took
// with g_object_ref_sink.
gboolean destroy_later(gpointer menu) {
  gtk_widget_destroy(GTK_WIDGET(menu));
  g_object_unref(menu);
  return G_SOURCE_REMOVE;
}

// A popup is destroyed once it closes; later, because the chosen item is activated after the menu
// has been deactivated.
void on_popup_closed(GtkMenuShell* menu, gpointer) { g_idle_add(destroy_later, menu); }

// Whether a key press is the item's accelerator (Cmd is Control here).
bool matches(const Accelerator& accelerator, const GdkEventKey& event) {
  // Only these four modifiers count, so Caps Lock or Num Lock does not stop an accelerator from
  // matching. The comparison is exact: Ctrl+Shift+S does not trigger an item that asks for Ctrl+S.
  const auto held = static_cast<GdkModifierType>(event.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK |
                                                                GDK_SUPER_MASK));
  int wanted = 0;
  if (accelerator.control) wanted |= GDK_CONTROL_MASK;
  if (accelerator.alt) wanted |= GDK_MOD1_MASK;
  if (accelerator.shift) wanted |= GDK_SHIFT_MASK;
  if (accelerator.super) wanted |= GDK_SUPER_MASK;
  if (held != wanted) return false;
  const guint key = accelerator.key.size() == 1
                        ? gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(accelerator.key[0])))
                        : gdk_keyval_from_name(gtk_key_name(accelerator.key).c_str());
  // With Shift held the event carries "S" where the accelerator may say "s", so both sides are
  // lowered first.
  return gdk_keyval_to_lower(event.keyval) == gdk_keyval_to_lower(key);
}

// Searches depth first in menu order, and the first match wins. The result points into `items`, so
// the caller must keep that list alive while using it.
const MenuItem* accelerated_item(const std::vector<MenuItem>& items, const GdkEventKey& event) {
  for (const auto& item : items) {
    if (item.kind == MenuItemKind::Submenu) {
      if (const auto* found = accelerated_item(item.items, event)) return found;
    } else if (item.enabled && item.accelerator && matches(*item.accelerator, event)) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

GtkMenus::GtkMenus(Shell& shell) : shell_(shell), activations_(&shell) {}

// The snooper was installed with `this` as its data, so it must be gone before the object is.
GtkMenus::~GtkMenus() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (snooper_ != 0) gtk_key_snooper_remove(snooper_);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void GtkMenus::add_listener(MenuListener listener) { activations_.add(std::move(listener)); }

GtkWidget* GtkMenus::build_menu(const Menu& menu) {
  GtkWidget* widget = gtk_menu_new();
  fill(*this, widget, menu.items);
  return widget;
}

Status GtkMenus::popup(const Menu& menu, std::string_view label, std::optional<Point> at) {
  // Starts as the "window missing" error, so the early return below needs no message of its own.
  // It is shared, and the work holds copies of the menu and label, so neither depends on this
  // call's stack.
  auto outcome = std::make_shared<Status>(std::unexpected(window_missing_text(label)));
  auto done = shell_.run_on_main([this, menu, target = std::string(label), at, outcome] {
    GtkWindow* window = app_window_of_label(target);
    GdkWindow* surface = window != nullptr ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (surface == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window))) return;
    GdkRectangle rect{0, 0, 1, 1};
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
    if (at) {
      rect.x = static_cast<int>(at->x);
      rect.y = static_cast<int>(at->y);
    } else if (pointer != nullptr) {
      gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
    }
    GtkWidget* widget = build_menu(menu);
    // Taken before the menu is attached, so that the popup has a reference of its own besides the
    // attachment's; `destroy_later` releases it.
    g_object_ref_sink(widget);
    gtk_menu_attach_to_widget(GTK_MENU(widget), GTK_WIDGET(window), nullptr);
    g_signal_connect(widget, "deactivate", G_CALLBACK(on_popup_closed), nullptr);
    // The call comes from a page, not from an input event: a stand-in press tells GTK which
    // pointer to grab.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, hence the extra reference.
    trigger->button.window = GDK_WINDOW(g_object_ref(surface));
    trigger->button.time = GDK_CURRENT_TIME;
    if (pointer != nullptr) gdk_event_set_device(trigger, pointer);
    gtk_menu_popup_at_rect(GTK_MENU(widget), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    *outcome = {};
  });
  if (!done) return done;
  return *outcome;
}

// The installed application menu is not drawn (the windows have no menu bar), but its accelerators
// work in every window of the program: a key snooper sees each key press before the focused widget
// (the web view) does.
Status GtkMenus::set_app_menu(std::optional<Menu> menu) {
  // Stored before the snooper is installed, so the first key press it sees already finds this
  // menu.
  installed_.set_app(std::move(menu));
  return shell_.run_on_main([this] {
    // One snooper serves every later menu, because it looks the menu up at each key press. After
    // the menu is cleared it stays installed and lets keys through.
    if (snooper_ != 0) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    snooper_ = gtk_key_snooper_install(
        [](GtkWidget*, GdkEventKey* event, gpointer data) -> gint {
          if (event->type != GDK_KEY_PRESS) return FALSE;
          auto* menus = static_cast<GtkMenus*>(data);
          // A local copy that keeps `item` valid until the report is done.
          auto menu = menus->installed_.app();
          const MenuItem* item = menu ? accelerated_item(menu->items, *event) : nullptr;
          if (item == nullptr) return FALSE;
          menus->report({item->id, std::nullopt});
          return TRUE;
        },
        this);
    G_GNUC_END_IGNORE_DEPRECATIONS
  });
}

Status GtkMenus::set_window_menu(std::string_view label, std::optional<Menu> menu) {
  if (!shell_.window_exists(label)) return std::unexpected(window_missing_text(label));
  installed_.set_window(label, std::move(menu));
  return {};
}

std::optional<Menu> GtkMenus::app_menu() const { return installed_.app(); }

}  // namespace velmora::platform::gtk
