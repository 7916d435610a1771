// Quitting without losing the last edit. The program never quits on its own when asked from its
// menus, the main window's close or the system: it asks the main window's page, which saves,
// confirms unsaved changes and calls `exit_app`. `exit_app` checkpoints the database, removes the
// session marker (at most 4 s) and ends the event loop with status 0; the final exit marks the
// program as shutting down and removes the tray icon.
//
// The system's own quit (SIGTERM, SIGHUP, SIGINT) takes the same road; when the page has not
// committed an exit within 10 s the program checkpoints the database itself and ends with status 0,
// leaving the session marker, so the next start reports an unclean exit.
//
// The quit request itself is `request_app_quit` (lifecycle.hpp).
//
// Threading: `on_system_quit` and `on_main_close_requested` from any thread;
// `exit_app` and `confirm_unsaved_exit` on the asynchronous pool (they wait); `on_final_exit` on
// the main thread once the event loop has ended.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_lifecycle/lifecycle.hpp"
#include "commands/app_handle.hpp"

namespace velmora::app_state {
class AppState;
}

namespace velmora::app_lifecycle {

inline constexpr std::string_view kTrayId = "velmora-tray";
inline constexpr std::string_view kNotMainForExitText = "仅主窗口可退出应用";
inline constexpr std::string_view kRecordingBusyText = "录音仍在保存或状态暂不可用，请稍后再退出";
inline constexpr std::string_view kExitPreparationFailedText = "退出准备失败，请重试";
inline constexpr std::string_view kUnsavedTitle = "内容尚未保存";
inline constexpr std::string_view kUnsavedText =
    "最后一次修改尚未确认保存。是否仍要退出Pemblor？\n\n选择“否”继续等待；选择“是”可能丢失尚未保存的修改。";
inline constexpr std::string_view kUnsavedDialogFailedText = "无法打开退出确认";

inline constexpr std::chrono::milliseconds kExitCheckpointWait{4000};
inline constexpr std::chrono::milliseconds kSystemQuitWait{10000};

// The recording service's phase ("idle", "starting", "recording", "saving", "saved"), or nullopt
// when its status cannot be read without waiting.
using RecordingPhase = std::function<std::optional<std::string>()>;
// Until voice memos exist nothing is ever recording.
inline std::optional<std::string> no_recording() { return std::string("idle"); }

// The close button of the main window: the panel collapses when rail docking is on (the docking
// engine is not built, so it never is), otherwise the quit is requested. The close itself is
// always prevented.
void on_main_close_requested(const commands::AppHandle& app);

// SIGTERM, SIGHUP, SIGINT and the like: a quit request, and after `wait` without a committed exit
// the forced end described above. Repeated signals share one wait.
void on_system_quit(const commands::AppHandle& app, std::chrono::milliseconds wait = kSystemQuitWait);

// The body of `exit_app` (see the header comment); null reply on success.
std::expected<void, std::string> exit_app(const commands::AppHandle& app, std::string_view caller,
                                          const RecordingPhase& recording = no_recording,
                                          std::chrono::milliseconds checkpoint_wait = kExitCheckpointWait);

// The blocking part of an exit: the database checkpoint, then, while the exit is still committed,
// the clean shutdown of the current data home.
void exit_checkpoint_task(app_state::AppState& state, Lifecycle& lifecycle);

// Logs `app.clean_shutdown` straight into the folder's log and removes its `session-active`.
void mark_clean_shutdown(const std::filesystem::path& data_home);

// The native unsaved-changes question; true = quit anyway. Waits for the user without a limit.
std::expected<bool, std::string> confirm_unsaved_exit(const commands::AppHandle& app, std::string_view caller);

// The final exit event: shutting down from now on, the tray icon hidden and removed.
void on_final_exit(const commands::AppHandle& app);

// The clean shutdown the headless harness runs at the end of its input: the exit checkpoint and
// the session marker removed, as after an `exit_app`.
void shut_down_cleanly(const commands::AppHandle& app);

}  // namespace velmora::app_lifecycle
