/*
 * Carries a to-do payload from the main window to a separate editor window and drives that
 * window's life. Showing and updating parse the payload, park it in the shared window policy and
 * broadcast a refresh that carries no data, so the page fetches the payload itself. Hiding
 * destroys the window first and then clears the parked state. The open and grace flags live in the
 * same policy beside the payload.
 */
#include "secondary_windows/todo_editor.hpp"

#include <array>
#include <utility>

#include "app_state/window_policy.hpp"
#include "lib/json_reader.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/placement.hpp"

namespace velmora::secondary_windows {
namespace {

using platform::Json;

// Creation asks for no focus; show_todo_editor focuses the window explicitly once it is placed and
// shown.
platform::WindowOptions editor_window_options() {
  platform::WindowOptions options = window_options(SecondaryWindow::todo_editor);
  options.focus = false;
  return options;
}

std::expected<Json, std::string> read_payload(std::string_view payload_json) {
  auto payload = lib::read_json(payload_json);
  if (!payload) return std::unexpected(std::string(kBadPayloadText).append(payload.error()));
  return payload;
}

EditorResult shell_failure(std::string text) { return std::unexpected(std::move(text)); }

// Open and on screen: it stays where the user moved it.
bool open_and_visible(const TodoEditorContext& editor, bool was_open) {
  if (!was_open) return false;
  auto visible = editor.shell.window_visible(kTodoEditorLabel);
  // A failed visibility query counts as not visible, so the caller places the window again instead
  // of failing.
  return visible && *visible;
}

}  // namespace

EditorResult show_todo_editor(const TodoEditorContext& editor, std::string_view payload_json) {
  editor.log("editor.native_command_entered");
  // Parsed before any state is touched, so malformed JSON leaves the earlier payload, flags and
  // window as they were.
  auto payload = read_payload(payload_json);
  if (!payload) return shell_failure(std::move(payload.error()));
  auto& policy = editor.policy;
  auto& shell = editor.shell;
  // Sampled before the flag is set below: it decides whether placement may be skipped, and it is
  // the value a failed show puts back.
  const bool was_open = policy.editor_open.load();
  // Stored before the window is created, because a new page may fetch its payload before the
  // refresh is sent.
  policy.todo_editor_payload.put(std::move(*payload));

  if (!shell.window_exists(kTodoEditorLabel)) {
    if (auto built = shell.create_window(editor_window_options()); !built) return built;
  }
  // The placement below works on both labels, so both windows must exist by now.
  if (!shell.window_exists(kMainLabel)) return shell_failure(std::string(kMainMissingText));
  if (!shell.window_exists(kTodoEditorLabel)) return shell_failure(std::string(kEditorNotReadyText));
  if (!open_and_visible(editor, was_open)) {
    if (auto placed = place_auxiliary_window(shell, kMainLabel, kTodoEditorLabel, kTodoEditorLimits, kTodoEditorGap);
        !placed) {
      return placed;
    }
  }
  if (auto layered = shell.set_always_on_top(kTodoEditorLabel, policy.always_on_top.load()); !layered) return layered;

  // Set before showing and focusing, so the flags already hold when focus moves from the panel to
  // the editor.
  policy.editor_open = true;
  policy.editor_close_grace = false;
  if (auto shown = shell.show_window(kTodoEditorLabel); !shown) {
    policy.editor_open = was_open;
    return shown;
  }
  // A focus failure is returned with the editor already on screen, so editor_open stays true.
  if (auto focused = shell.focus_window(kTodoEditorLabel); !focused) return focused;
  // The shell's broadcast cannot fail; a page that is not listening yet fetches on mount.
  shell.emit_all(kEditorRefreshEvent, Json(nullptr));
  editor.log("editor.native_window_shown");
  return {};
}

EditorResult update_todo_editor(const TodoEditorContext& editor, std::string_view payload_json) {
  auto payload = read_payload(payload_json);
  if (!payload) return shell_failure(std::move(payload.error()));
  // Stored before the window check, so a call that fails with kEditorNotReadyText still leaves the
  // new payload for get_todo_editor_payload.
  editor.policy.todo_editor_payload.put(std::move(*payload));
  if (!editor.shell.window_exists(kTodoEditorLabel)) return shell_failure(std::string(kEditorNotReadyText));
  editor.shell.emit_all(kEditorRefreshEvent, Json(nullptr));
  return {};
}

// Peeks instead of taking, so a page can ask repeatedly and get the same payload until another one
// is put or hide_todo_editor takes it.
Json get_todo_editor_payload(const app_state::WindowPolicy& policy) {
  return policy.todo_editor_payload.peek().value_or(Json(nullptr));
}

EditorResult hide_todo_editor(const TodoEditorContext& editor, bool keep_main_open) {
  auto& shell = editor.shell;
  auto& policy = editor.policy;
  if (shell.window_exists(kTodoEditorLabel)) {
    // A window that went away meanwhile is as good as destroyed.
    if (auto destroyed = shell.destroy_window(kTodoEditorLabel); !destroyed && shell.window_exists(kTodoEditorLabel)) {
      return destroyed;
    }
  }
  // Reached only when the window is gone; a failed destroy with the window still there returns
  // above with payload and flags intact.
  policy.todo_editor_payload.take();
  policy.editor_open = false;
  // Assigned rather than only raised, so hiding without keep_main_open also ends a grace left from
  // an earlier close.
  policy.editor_close_grace = keep_main_open;

  // Starts as success and stays so when the main window is not to be brought forward or does not
  // exist.
  EditorResult outcome;
  if (keep_main_open && shell.window_exists(kMainLabel)) {
    outcome = shell.show_window(kMainLabel);
    if (outcome) outcome = shell.focus_window(kMainLabel);
  }
  // The editor is gone whatever became of the main window: the main page must hear it, or it keeps
  // the panel's editing block and its editor history.
  (void)shell.emit_to(kMainLabel, kEditorClosedEvent, Json(nullptr));
  return outcome;
}

// Ends the grace that hide_todo_editor starts when it is called with keep_main_open.
void release_todo_editor_close_grace(app_state::WindowPolicy& policy) { policy.editor_close_grace = false; }

EditorResult record_todo_editor_stage(const EditorLog& log, std::string_view stage) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kStages{{
      {"ui_intent", "editor.ui_intent"},
      {"target_ready", "editor.target_ready"},
      {"content_loaded", "editor.content_loaded"},
      {"open_failed", "editor.open_failed"},
  }};
  // The stage must match a table name exactly, so the log receives only these fixed event names;
  // an unknown stage logs nothing and is refused.
  for (const auto& [name, event] : kStages) {
    if (name == stage) {
      log(event);
      return {};
    }
  }
  return shell_failure(std::string(kBadStageText));
}

}  // namespace velmora::secondary_windows
