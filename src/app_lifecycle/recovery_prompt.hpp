// The recovery prompt: offered when a quit, an activation or the main thread is stuck. It runs on
// a thread of its own (at most one at a time) and asks through the platform's recovery question,
// which does not need the main thread. Yes ends the process with status 1; in the hang case a fresh
// copy of the program is started first, told to wait until this one has ended.
//
// Threading: any thread; `launch_recovery_prompt` never waits for the user.
#pragma once

#include <memory>
#include <string_view>

#include "app_lifecycle/lifecycle.hpp"
#include "commands/app_handle.hpp"

namespace velmora::platform {
class Recovery;
}

namespace velmora::app_lifecycle {

inline constexpr std::string_view kRecoveryTitle = "Pemblor恢复";
inline constexpr std::string_view kQuitStuckText =
    "Pemblor未能完成退出。是否结束程序？\n\n已保存的内容会保留，尚未保存的修改可能丢失。选择“否”继续等待。";
inline constexpr std::string_view kHangText =
    "Pemblor界面暂时没有响应。是否结束当前进程并重新打开？\n\n已保存的内容会保留，尚未保存的修改可能丢失。选择“否”继续等待。";

// Starts the prompt unless there is no Lifecycle, an exit is committed (hang case only), the
// program is shutting down or a prompt is already showing. Without recovery services, or when
// its thread cannot start, the prompt counts as closed again at once.
void launch_recovery_prompt(const std::shared_ptr<Lifecycle>& lifecycle, platform::Recovery* recovery, bool quit);
// The same with the application's Lifecycle and recovery services.
void launch_recovery_prompt(const commands::AppHandle& app, bool quit);

}  // namespace velmora::app_lifecycle
