/*
 * Routes window events by label and decides whether a system close goes ahead. Returning true
 * means the close was taken over here, by destroying the window or by passing the request on;
 * false leaves the system to carry on. The handler finds the shared WindowPolicy at each event and
 * ignores events while there is none. Some rules hang on the destroyed event, so that state is put
 * right however the window went away.
 */
#include "app/window_events.hpp"

#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/quit.hpp"
#include "app_state/window_policy.hpp"
#include "commands/state_registry.hpp"
#include "panel/surface/collapse_requests.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/auxiliary_windows.hpp"
#include "secondary_windows/calendar_window.hpp"
#include "secondary_windows/export_window.hpp"
#include "secondary_windows/main_thread_wait.hpp"
#include "secondary_windows/note_windows.hpp"
#include "secondary_windows/settings_window.hpp"
#include "secondary_windows/window_table.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::app {
namespace {

namespace sw = secondary_windows;
using platform::WindowEvent;

constexpr std::string_view kCalendarControlsLabel = "calendar-controls";
constexpr std::string_view kImagePreviewLabel = "note-image-preview";
constexpr std::uint64_t kPreviewClosedHoldMs = 4000;
constexpr char kCalendarDestroyedEvent[] = "calendar-window-destroyed";
constexpr char kEditorCloseRequestedEvent[] = "todo-editor-close-requested";
constexpr char kPreviewClosedEvent[] = "note-image-preview-closed";

// The existence test lets callers ask twice, as the calendar rule does on close and again on
// destruction.
void destroy_if_present(platform::Shell& shell, std::string_view label) {
  if (shell.window_exists(label)) (void)shell.destroy_window(label);
}

bool main_window_event(commands::AppHandle app, app_state::WindowPolicy& policy, WindowEvent event) {
  switch (event) {
    case WindowEvent::close_requested:
      // Either way the close is prevented: with rail docking on it becomes a request to collapse
      // the panel, otherwise the lifecycle code decides what follows.
      if (panel::rail_docking_enabled(&policy)) {
        panel::surface::emit_request_panel_collapse(app);
      } else {
        app_lifecycle::on_main_close_requested(app);
      }
      return true;
    case WindowEvent::focus_gained:
      (void)tray_menus::apply_tray_attention(app, false);
      return false;
    case WindowEvent::focus_lost:
      // The close grace ends when the main window loses focus, but not while the editor is open.
      if (policy.editor_close_grace.load() && !policy.editor_open.load()) policy.editor_close_grace.store(false);
      return false;
    case WindowEvent::destroyed:
      return false;
  }
  return false;
}

bool preview_window_event(commands::AppHandle app, app_state::WindowPolicy& policy, WindowEvent event) {
  // Also reached without a close request before it, so the preview state is cleared and announced
  // here too.
  if (event == WindowEvent::destroyed) {
    sw::clear_note_image_preview(policy);
    sw::emit_note_image_preview_state(app, policy);
    return false;
  }
  if (event != WindowEvent::close_requested) return false;
  destroy_if_present(*app.shell, kImagePreviewLabel);
  const bool return_to_panel = policy.preview_open.load() && policy.preview_focused.load();
  if (return_to_panel) panel::extend_reveal_hold(policy, kPreviewClosedHoldMs);
  sw::clear_note_image_preview(policy);
  app.shell->emit_all(kPreviewClosedEvent, nlohmann::json{{"returnToPanel", return_to_panel}});
  sw::emit_note_image_preview_state(app, policy);
  return true;
}

}  // namespace

bool handle_window_event(commands::AppHandle app, std::string_view label, WindowEvent event) {
  if (app.shell == nullptr || app.states == nullptr) return false;
  auto policy = app.states->get<app_state::WindowPolicy>();
  if (!policy) return false;
  platform::Shell& shell = *app.shell;
  // The image preview's own focus tracking joins here once the preview exists.

  if (label == sw::kSettingsLabel && event == WindowEvent::destroyed) {
    policy->settings_open.store(false);
    (void)shell.emit_to("main", sw::kSettingsWindowClosedEvent, nullptr);
  } else if (event == WindowEvent::focus_lost && policy->settings_panel_hold.load()) {
    // Runs when any window loses focus while the hold is set, not just the settings window. The
    // event then still goes through the rules for its own label below.
    sw::recheck_settings_panel_hold(app, policy);
  }

  if (label == "main") return main_window_event(app, *policy, event);
  // Must stay ahead of the "note-" prefix test: "note-image-preview" matches that prefix too and
  // would be handled as a note window.
  if (label == kImagePreviewLabel) return preview_window_event(app, *policy, event);
  if (label.starts_with("note-")) {
    if (event == WindowEvent::destroyed) {
      if (auto notes = app.states->get<sw::NoteWindows>()) notes->forget(label);
    }
    return false;
  }
  if (label == sw::kCalendarLabel) {
    // The controls go at the close request already, and again at destruction in case the calendar
    // was destroyed without one. The calendar's own close is not prevented.
    if (event == WindowEvent::close_requested || event == WindowEvent::destroyed) {
      destroy_if_present(shell, kCalendarControlsLabel);
    }
    if (event == WindowEvent::destroyed) (void)shell.emit_to("main", kCalendarDestroyedEvent, nullptr);
    return false;
  }
  // The remaining labels have rules for a close request only.
  if (event != WindowEvent::close_requested) return false;
  if (label == sw::kQuickAddLabel) {
    destroy_if_present(shell, label);
    return true;
  }
  if (label == sw::kTodoEditorLabel) {
    // The window is not closed here: the request is announced to all windows and the editor stays
    // until something acts on it.
    shell.emit_all(kEditorCloseRequestedEvent, nullptr);
    return true;
  }
  if (label == sw::kExportLabel) {
    destroy_if_present(shell, label);
    // The open flag is cleared together with the window, since the prevented close has no later
    // step here that would do it.
    sw::set_export_open(*policy, false);
    return true;
  }
  // Windows without a close rule close the system's way. The settings window is one of them; its
  // flag is cleared when its destroyed event arrives.
  return false;
}

void close_account_windows(commands::AppHandle app) {
  if (app.shell == nullptr || app.states == nullptr) return;
  auto policy = app.states->get<app_state::WindowPolicy>();
  if (!policy) return;
  auto notes = app.states->get<sw::NoteWindows>();
  (void)sw::on_main_thread(*app.shell, [&]() -> std::expected<void, std::string> {
    sw::close_auxiliary_windows(app, *policy, notes.get());
    return {};
  });
}

// `app.states` must not be null. The states are registered even without a shell, so code that
// looks them up finds them; only the event handler needs one.
void manage_secondary_windows(commands::AppHandle app, const std::filesystem::path& app_data_folder) {
  app.states->manage(std::make_shared<sw::NoteWindows>());
  app.states->manage(std::make_shared<sw::CalendarState>(app_data_folder, [app](std::string_view file, std::string reason) {
    app_lifecycle::log_window_event(app, "calendar.preference_unreadable", {{"file", file}, {"error", std::move(reason)}});
  }));
  if (app.shell == nullptr) return;
  app.shell->set_window_event_handler(
      [app](std::string_view label, WindowEvent event) { return handle_window_event(app, label, event); });
}

}  // namespace velmora::app
