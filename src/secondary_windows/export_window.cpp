/*
 * Shows, hides and minimises the export window and keeps the panel's `export_open` flag in step
 * with it. Showing asks the write guard on the calling thread, then hands the rest to the main
 * thread as one piece of work: build if missing, place, mark open, show, refresh, focus. The flag
 * and its reveal hold change together through set_export_open.
 */
#include "secondary_windows/export_window.hpp"

#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/main_thread_wait.hpp"
#include "secondary_windows/placement.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

using Unexpected = std::unexpected<std::string>;

std::expected<void, std::string> open_on_main(platform::Shell& shell, app_state::WindowPolicy& policy) {
  if (!shell.window_exists("main")) return Unexpected(kMainPanelMissingText);
  if (!shell.window_exists(kExportLabel)) {
    if (auto built = shell.create_window(window_options(SecondaryWindow::export_window)); !built) return built;
  }
  if (auto placed = place_auxiliary_window(shell, "main", kExportLabel, kExportLimits, kExportGap); !placed) {
    return placed;
  }
  if (auto done = shell.set_always_on_top(kExportLabel, false); !done) return done;
  if (auto done = shell.unminimize_window(kExportLabel); !done) return done;
  // Marked open before it is shown, so the panel is already held when the new window appears. A
  // failed show puts the earlier value back, which also extends the hold by the time for that
  // value.
  const bool was_open = policy.export_open.load();
  set_export_open(policy, true);
  if (auto shown = shell.show_window(kExportLabel); !shown) {
    set_export_open(policy, was_open);
    return shown;
  }
  shell.emit_all(kExportRefreshEvent, nullptr);
  return shell.focus_window(kExportLabel);
}

}  // namespace

void set_export_open(app_state::WindowPolicy& policy, bool open) {
  policy.export_open.store(open);
  panel::extend_reveal_hold(policy, open ? kExportOpenHoldMs : kExportClosedHoldMs);
}

std::expected<void, std::string> show_export_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                    const WriteGuard& write_guard) {
  // The guard may wait for the store's lock; the main thread must never wait for it.
  if (auto guard = write_guard(); !guard) return guard;
  platform::Shell& shell = *app.shell;
  return on_main_thread(shell, [&shell, &policy] { return open_on_main(shell, policy); });
}

// A window already gone still clears the flag. A failed destroy leaves the flag set, as the window
// may still be there.
std::expected<void, std::string> hide_export_window(commands::AppHandle app, app_state::WindowPolicy& policy) {
  if (app.shell->window_exists(kExportLabel)) {
    if (auto destroyed = app.shell->destroy_window(kExportLabel); !destroyed) return destroyed;
  }
  set_export_open(policy, false);
  return {};
}

// `export_open` stays set, so a minimised export window still counts as open for the panel.
std::expected<void, std::string> minimize_export_window(commands::AppHandle app) {
  if (!app.shell->window_exists(kExportLabel)) return Unexpected(kExportNotReadyText);
  return app.shell->minimize_window(kExportLabel);
}

}  // namespace velmora::secondary_windows
