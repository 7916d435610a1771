// The answers of window operations as the panel's commands pass them on: once a command has found
// its window, the window disappearing under it is "原生窗口已关闭", whatever the operation that
// noticed it called it.
//
// Pure functions over the shell; any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "platform/status.hpp"
#include "platform/window_layer.hpp"
#include "platform/windows.hpp"

namespace velmora::panel::surface {

inline constexpr std::string_view kMainMissingText = "主窗口不存在";

template <class T>
std::expected<T, std::string> native(std::expected<T, std::string> outcome, std::string_view label) {
  if (!outcome && outcome.error() == platform::window_missing_text(label)) {
    return std::unexpected(std::string(platform::kNativeWindowClosedText));
  }
  return outcome;
}

// Makes the window visible and gives it the keyboard focus, raised above the others.
template <class Shell>
platform::Status present_window(Shell& shell, std::string_view label) {
  if (auto shown = native(shell.show_window(label), label); !shown) return shown;
  return native(shell.focus_window(label), label);
}

}  // namespace velmora::panel::surface
