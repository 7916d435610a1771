// The to-do editor window, native side: the pending payload the main window hands over, building,
// placing and showing the editor beside the main panel, the panel flags that keep the panel open
// under it and briefly after it, and the stages the page reports to the diagnostics log.
//
// The payload's fields are the pages' business: it is stored as parsed JSON and given back as is.
// Every failure is the command's error text; nothing here retries.
//
// Threading: any thread. `show_todo_editor` may wait for the shell's main thread while the window
// is built, so it runs on the asynchronous runtime; the others are quick.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "secondary_windows/window_table.hpp"

namespace velmora::app_state {
struct WindowPolicy;
}
namespace velmora::platform {
class Shell;
}

namespace velmora::secondary_windows {

inline constexpr std::string_view kMainLabel = "main";

inline constexpr std::string_view kEditorRefreshEvent = "todo-editor-refresh";
inline constexpr std::string_view kEditorClosedEvent = "todo-editor-closed";

inline constexpr std::string_view kBadPayloadText = "编辑数据格式无效：";
inline constexpr std::string_view kMainMissingText = "主面板不可用";
inline constexpr std::string_view kEditorNotReadyText = "编辑窗口尚未就绪";
inline constexpr std::string_view kBadStageText = "无效的编辑诊断阶段";

// Writes one diagnostics-log event with an empty context.
using EditorLog = std::function<void(std::string_view event)>;

struct TodoEditorContext {
  platform::Shell& shell;
  app_state::WindowPolicy& policy;
  EditorLog log;
};

using EditorResult = std::expected<void, std::string>;

// Stores the payload, builds the window when there is none, places it beside the panel unless it
// is open and visible already (the user may have moved it), shows and focuses it, and asks the page
// to refresh.
EditorResult show_todo_editor(const TodoEditorContext& editor, std::string_view payload_json);

// Stores the payload and asks an existing editor to refresh; neither shows nor places it.
EditorResult update_todo_editor(const TodoEditorContext& editor, std::string_view payload_json);

// A copy of the pending payload; null when there is none.
nlohmann::json get_todo_editor_payload(const app_state::WindowPolicy& policy);

// Destroys the editor, forgets the payload and the open flag, and tells the main window the editor
// is gone. With `keep_main_open` the panel gets its close grace and is brought forward.
EditorResult hide_todo_editor(const TodoEditorContext& editor, bool keep_main_open);

void release_todo_editor_close_grace(app_state::WindowPolicy& policy);

// "ui_intent", "target_ready", "content_loaded" or "open_failed" as "editor.<stage>".
EditorResult record_todo_editor_stage(const EditorLog& log, std::string_view stage);

}  // namespace velmora::secondary_windows
