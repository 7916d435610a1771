// When the account data goes away (sign-out, account switch) no window may go on showing it: the
// note and settings windows are destroyed, every other secondary window is hidden, and the flags
// and payloads they held in the window policy are cleared.
//
// Threading: the main thread (the deactivation hands it there).
#pragma once

#include "app_state/window_policy.hpp"
#include "commands/app_handle.hpp"
#include "secondary_windows/note_windows.hpp"

namespace velmora::secondary_windows {

// Clears the image preview's flags and payload.
void clear_note_image_preview(app_state::WindowPolicy& policy);
// Sends every window "note-image-preview-state" {open, keepsPanelOpen}.
void emit_note_image_preview_state(commands::AppHandle app, const app_state::WindowPolicy& policy);

// `notes` may be null. Results of single windows are dropped: one window that cannot be closed
// must not keep the others open.
void close_auxiliary_windows(commands::AppHandle app, app_state::WindowPolicy& policy, NoteWindows* notes);

}  // namespace velmora::secondary_windows
