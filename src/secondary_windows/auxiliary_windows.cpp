/*
 * Takes account content off the screen by closing or hiding the secondary windows and resetting
 * the state they share through the window policy. Windows go first, then the flags and pending
 * payloads, and last the preview state is announced to the pages. Before a destroy or hide call
 * made here, the window's existence is checked, so the routine can run when few or none are open.
 */
#include "secondary_windows/auxiliary_windows.hpp"

#include <string_view>

#include "platform/shell.hpp"
#include "secondary_windows/todo_editor.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

constexpr std::string_view kCalendarControlsLabel = "calendar-controls";
constexpr std::string_view kImagePreviewLabel = "note-image-preview";

}  // namespace

// Taking the payload and dropping the result empties it, so a later preview does not pick up the
// earlier image.
void clear_note_image_preview(app_state::WindowPolicy& policy) {
  policy.preview_open.store(false);
  policy.preview_focused.store(false);
  policy.preview_ready.store(false);
  (void)policy.preview_payload.take();
}

void emit_note_image_preview_state(commands::AppHandle app, const app_state::WindowPolicy& policy) {
  const bool open = policy.preview_open.load();
  // Focus counts only while the preview is open: a leftover focused flag with `open` false still
  // gives `keepsPanelOpen` false.
  app.shell->emit_all("note-image-preview-state",
                      nlohmann::json{{"open", open}, {"keepsPanelOpen", open && policy.preview_focused.load()}});
}

void close_auxiliary_windows(commands::AppHandle app, app_state::WindowPolicy& policy, NoteWindows* notes) {
  platform::Shell& shell = *app.shell;
  (void)close_all_note_windows(app, notes);
  if (shell.window_exists(kSettingsLabel)) (void)shell.destroy_window(kSettingsLabel);

  policy.surface_shown.store(false);
  policy.surface_generation.fetch_add(1);
  if (shell.window_exists(kCalendarControlsLabel)) (void)shell.destroy_window(kCalendarControlsLabel);

  for (std::string_view label : {kQuickAddLabel, kTodoEditorLabel, kImagePreviewLabel, kExportLabel, kCalendarLabel}) {
    if (shell.window_exists(label)) (void)shell.hide_window(label);
  }
  for (const std::string& label : shell.window_labels()) {
    // Catches note windows that are still listed after close_all_note_windows, whatever follows
    // "note-" in their label. The image preview shares that prefix and was already hidden above,
    // hence the exclusion.
    if (label.starts_with("note-") && label != kImagePreviewLabel) (void)shell.hide_window(label);
  }

  // The main page holds the panel open while it thinks the editor is; it must hear that it is gone.
  if (policy.editor_open.exchange(false)) (void)shell.emit_to(kMainLabel, kEditorClosedEvent, nullptr);
  policy.export_open.store(false);
  policy.editor_close_grace.store(false);
  // The editor's next opening must not show a to-do of the account that left.
  (void)policy.todo_editor_payload.take();
  clear_note_image_preview(policy);
  // Must follow the clearing, since the event is built from the policy's flags: in this order
  // pages hear that the preview is closed and no longer holds the panel open.
  emit_note_image_preview_state(app, policy);
}

}  // namespace velmora::secondary_windows
