// The main window's lifecycle commands: its heartbeat, the acknowledgement of an activation, the
// end of a quit it abandoned, its problem reports and its request for the recovery prompt. Each
// is accepted from the window "main" only ("仅主窗口可管理应用生命周期") and changes nothing
// otherwise.
//
// Threading: the command thread; every change is a single atomic step on the Lifecycle.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "app_lifecycle/lifecycle.hpp"
#include "commands/app_handle.hpp"

namespace velmora::app_lifecycle {

using LifecycleResult = std::expected<void, std::string>;

inline constexpr std::string_view kUnknownStageText = "未知诊断阶段";
inline constexpr std::string_view kUnknownActionText = "未知恢复操作";

LifecycleResult main_lifecycle_heartbeat(Lifecycle& lifecycle, std::string_view caller, bool dirty,
                                         bool confirmation);
// Completes the pending activation `id` when `main_shown` (the main window is visible and not
// minimised) and the id is still the pending one; otherwise nothing.
LifecycleResult acknowledge_main_activation(Lifecycle& lifecycle, std::string_view caller, std::uint64_t id,
                                            bool main_shown);
LifecycleResult cancel_native_quit(Lifecycle& lifecycle, std::string_view caller);
// "startup", "error" and "promise" each log their event; any other stage is refused.
LifecycleResult main_lifecycle_problem(Lifecycle& lifecycle, std::string_view caller, std::string_view stage);
// "activation" offers the prompt in the hang case, "quit" in the quit case.
LifecycleResult recover_application(const commands::AppHandle& app, std::string_view caller, std::string_view action);

// Whether the window exists, is visible and is not minimised.
bool is_window_shown(const commands::AppHandle& app, std::string_view label);

}  // namespace velmora::app_lifecycle
