/*
 * Creates and keeps up the tray icon, routes its clicks and menu choices, and switches the taskbar
 * presence that stands in for the Dock icon. build_tray either creates the icon or passes to
 * reassert_tray; a new icon also brings back the stored Dock choice and starts the count of
 * re-assertions. Clicks and the "show" item share one path that clears the attention marker, tells
 * the main window and raises it. The shared state sits in the registry as DockPreferences,
 * TrayAttention and TrayRepairs, and the functions cope with each of them being absent.
 */
#include "tray_menus/tray.hpp"

#include <cstdio>
#include <memory>
#include <utility>

#include "app_lifecycle/lifecycle.hpp"
#include "commands/state_registry.hpp"
#include "panel/surface/activation.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/openers.hpp"
#include "tray_menus/dock_preferences.hpp"

namespace velmora::tray_menus {
namespace {

using platform::Json;

constexpr std::string_view kMainLabel = "main";
constexpr std::uint32_t kReassertions = 4;
constexpr std::uint64_t kReassertEveryMs = 5000;

// Null when there is no registry or no such state in it; callers must check before use.
template <class T>
std::shared_ptr<T> managed(const commands::AppHandle& app) {
  return app.states ? app.states->get<T>() : nullptr;
}

platform::MenuItem item(std::string_view id, std::string_view text) {
  platform::MenuItem out;
  out.id = std::string(id);
  out.text = std::string(text);
  return out;
}

void print_failure(std::string_view prefix, const std::string& error) {
  std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), error.c_str());
}

// Call only while re-assertions are left: the counter is unsigned, so taking one from 0 would wrap
// to a huge number.
void count_reassertion(const commands::AppHandle& app, app_lifecycle::Lifecycle& lifecycle, TrayRepairs& repairs) {
  repairs.left.fetch_sub(1);
  repairs.due_at_ms.store(lifecycle.now_ms() + kReassertEveryMs);
  app_lifecycle::log_window_event(app, "tray.registration_reasserted");
}

void schedule_tray_repair(const commands::AppHandle& app, app_lifecycle::Lifecycle& lifecycle, TrayRepairs& repairs) {
  repairs.left.store(kReassertions);
  repairs.due_at_ms.store(lifecycle.now_ms());
  app_lifecycle::log_window_event(app, "tray.repair_scheduled");
}

// A forced call shows the icon at any time but uses up a re-assertion only when one is due, so
// frequent forced builds do not exhaust the four early. app.tray must not be null; build_tray
// checks it first.
std::expected<void, std::string> reassert_tray(const commands::AppHandle& app, bool force) {
  auto lifecycle = managed<app_lifecycle::Lifecycle>(app);
  auto repairs = managed<TrayRepairs>(app);
  const bool due = lifecycle && repairs && repairs->left.load() != 0 && lifecycle->now_ms() >= repairs->due_at_ms.load();
  if (!force && !due) return {};
  // A failure leaves the count and the due time alone, so the next call tries the same
  // re-assertion again.
  if (!app.tray->set_visible(kTrayId, true)) return std::unexpected(std::string("无法恢复托盘图标"));
  if (due) count_reassertion(app, *lifecycle, *repairs);
  return {};
}

// Goes through set_dock_icon_visible, which refuses to hide without a tray icon, so this must run
// after the icon exists. When the file does not say hidden, nothing is changed.
void restore_dock_preference(const commands::AppHandle& app) {
  auto dock = managed<DockPreferences>(app);
  if (!dock || !stored_dock_hidden(dock->path)) return;
  if (auto hidden = set_dock_icon_visible(app, false); !hidden) print_failure("Dock preference restore: ", hidden.error());
}

// The tray menu again, after the Dock toggle's text changed.
void refresh_tray_menu(const commands::AppHandle& app, DockPreferences& dock) {
  std::lock_guard lock(dock.mutex);
  // Before the tray is built there is no menu to replace; build_tray words the first one from the
  // flag itself.
  if (!dock.tray_menu_built || app.tray == nullptr) return;
  (void)app.tray->set_menu(kTrayId, tray_menu(dock.hidden.load()));
}

// The body of a click on the icon: the "show" item and the indicator's secondary activation share it.
void show_panel_from_tray(const commands::AppHandle& app) {
  // The marker is cleared first and its old value kept, since the main window is told whether a
  // message was waiting at the moment of the click.
  const bool was_on = apply_tray_attention(app, false);
  if (app.shell != nullptr) (void)app.shell->emit_to(kMainLabel, "tray-icon-clicked", Json(was_on));
  panel::surface::activate_main_surface(app);
}

}  // namespace

// The ids must match those compared in on_menu_event, and "show" is also named as the secondary
// activation in build_tray.
platform::Menu tray_menu(bool dock_hidden) {
  platform::Menu menu;
  menu.items = {item("quick-add", "快速添加待办"),       item("show", "显示面板"),
                item("mac-calendar-interact", "显示日历"), item("mac-dock-toggle", dock_toggle_label(dock_hidden)),
                item("settings", "设置"),                  item("quit", "退出")};
  return menu;
}

std::expected<void, std::string> build_tray(commands::AppHandle app, bool force) {
  // Shutdown and the hold-off answer success although no tray was made, so success alone does not
  // prove that the icon exists.
  if (app_lifecycle::is_shutting_down(app)) return {};
  if (auto lifecycle = managed<app_lifecycle::Lifecycle>(app); lifecycle && lifecycle->tray_held_off()) return {};
  if (app.tray == nullptr) return std::unexpected(std::string("无法创建托盘图标"));
  if (app.tray->exists(kTrayId)) return reassert_tray(app, force);

  auto dock = managed<DockPreferences>(app);
  platform::TrayOptions options;
  options.id = std::string(kTrayId);
  options.menu = tray_menu(dock && dock->hidden.load());
  options.tooltip = std::string(kTooltip);
  options.show_menu_on_left_click = false;
  options.secondary_activate_item = "show";
  if (!app.tray->create(options)) return std::unexpected(std::string("无法创建托盘图标"));
  if (dock) {
    // The lock ends with this block because restore_dock_preference below may reach
    // refresh_tray_menu, which takes the same non-recursive mutex. The flag must be set by then,
    // or that refresh would return early and leave the menu with the "hide" wording.
    std::lock_guard lock(dock->mutex);
    dock->tray_menu_built = true;
  }

  restore_dock_preference(app);

  auto lifecycle = managed<app_lifecycle::Lifecycle>(app);
  auto repairs = managed<TrayRepairs>(app);
  if (lifecycle && repairs) {
    schedule_tray_repair(app, *lifecycle, *repairs);
    // Moves the first re-assertion from now to 5 s ahead: for a tray built at 20000 ms it is due
    // at 25000, and a call arriving then leaves 3 and sets the next to 30000.
    repairs->due_at_ms.store(lifecycle->now_ms() + kReassertEveryMs);
  }
  return {};
}

bool apply_tray_attention(commands::AppHandle app, bool active) {
  auto attention = managed<TrayAttention>(app);
  if (active) {
    if (app_lifecycle::is_shutting_down(app) || !attention) return false;
    // The exchange lets just one of several simultaneous callers see false and dress the icon; the
    // others return without touching it.
    if (attention->active.exchange(true)) return true;
    if (app.tray != nullptr && app.tray->exists(kTrayId)) {
      (void)app.tray->set_title(kTrayId, std::string(kAttentionTitle));
      (void)app.tray->set_tooltip(kTrayId, std::string(kAttentionTooltip));
    }
    return false;
  }
  if (!attention) return false;
  // The flag is cleared even during shutdown, when the icon itself is left as it is.
  const bool was_on = attention->active.exchange(false);
  if (app_lifecycle::is_shutting_down(app)) return was_on;
  // The normal look is put back on every call, also when the marker was already off.
  if (app.tray != nullptr && app.tray->exists(kTrayId)) {
    (void)app.tray->set_icon(kTrayId, nullptr);
    (void)app.tray->set_visible(kTrayId, true);
    (void)app.tray->set_title(kTrayId, std::nullopt);
    (void)app.tray->set_tooltip(kTrayId, std::string(kTooltip));
  }
  return was_on;
}

void on_tray_icon_event(commands::AppHandle app, const platform::TrayEvent& event) {
  // The press half of a click is ignored, so one click runs the action once.
  if (event.id != kTrayId || event.button != platform::MouseButton::Left || !event.released) return;
  show_panel_from_tray(app);
}

void on_menu_event(commands::AppHandle app, const platform::MenuActivation& activation) {
  const std::string& id = activation.id;
  if (id == "quick-add") {
    (void)apply_tray_attention(app, false);
    secondary_windows::spawn_quick_add_open(app, nullptr);
  } else if (id == "show") {
    show_panel_from_tray(app);
  } else if (id == "mac-calendar-interact") {
    secondary_windows::spawn_calendar_interact(app, [](std::expected<void, std::string> opened) {
      if (!opened) print_failure("Calendar interaction: ", opened.error());
    });
  } else if (id == "mac-dock-toggle") {
    // Without preferences the argument is false, and set_dock_icon_visible then answers with its
    // "not initialised" error, which is printed.
    auto dock = managed<DockPreferences>(app);
    // A hidden icon is shown and a shown one hidden.
    auto changed = set_dock_icon_visible(app, dock && dock->hidden.load());
    if (!changed) print_failure("Dock visibility: ", changed.error());
  } else if (id == "quit") {
    (void)apply_tray_attention(app, false);
    app_lifecycle::request_app_quit(app);
  } else if (id == "settings") {
    if (app.shell != nullptr) (void)app.shell->emit_to(kMainLabel, "tray-open-settings", nullptr);
  }
}

// The steps run from the one most likely to be refused to the visible ones: tray check, file,
// windows, flag, menu text. An error return leaves the flag and the menu unchanged.
std::expected<void, std::string> set_dock_icon_visible(commands::AppHandle app, bool visible) {
  auto dock = managed<DockPreferences>(app);
  if (!dock) return std::unexpected(std::string("程序坞设置尚未初始化"));
  // Only hiding needs the tray, as it would otherwise remove the last way back; showing is allowed
  // without it.
  if (!visible && (app.tray == nullptr || !app.tray->exists(kTrayId))) {
    return std::unexpected(std::string("菜单栏图标尚未就绪，请稍后重试"));
  }
  const bool previous = dock->hidden.load();
  // The file holds the opposite of `visible`: hiding writes "true".
  if (auto saved = save_dock_preferences(dock->path, !visible); !saved) return saved;
  if (app.shell == nullptr) {
    (void)save_dock_preferences(dock->path, previous);
    return std::unexpected(std::string("窗口外壳不可用"));
  }
  // The taskbar presence of every window follows the Dock icon.
  platform::Windows* windows = app.shell;
  // The labels are read when the task runs and the flag is captured by value, so a later switch
  // posts its own task with its own value. The shell must outlive the task.
  app.shell->post_to_main([windows, hidden = !visible] {
    for (const auto& label : windows->window_labels()) (void)windows->set_skip_taskbar(label, hidden);
  });
  // Stored before the refresh, which reads this flag to word the toggle.
  dock->hidden.store(!visible);
  refresh_tray_menu(app, *dock);
  return {};
}

void keep_new_windows_off_taskbar_while_hidden(commands::AppHandle app) {
  if (app.shell == nullptr) return;
  // The flag is read at each creation, so one registration at setup follows later switches too.
  app.shell->add_window_creation_hook([app](platform::WindowOptions& options) {
    auto dock = managed<DockPreferences>(app);
    if (dock && dock->hidden.load()) options.skip_taskbar = true;
  });
}

}  // namespace velmora::tray_menus
