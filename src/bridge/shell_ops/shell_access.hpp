// What the window, web-view, event and application operations share: reaching the part of the
// window shell they use from the application handle, the target window of a call (its `label`, else the caller's own),
// and the readers of the size and position records pages send.
//
// Pure helpers; any thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"
#include "platform/shell.hpp"

namespace velmora::bridge::shell_ops {

// The failure of a window operation in a process without a window shell.
inline constexpr std::string_view kNoShellText = "window shell unavailable";

// `Part` is one of the shell's interfaces: platform::Windows, Screens, WebViews or Events.
template <class Part>
std::expected<Part*, std::string> shell_part(const commands::AppHandle& app) {
  if (app.shell == nullptr) return std::unexpected(std::string(kNoShellText));
  Part* part = app.shell;
  return part;
}

inline std::string target_of(const std::optional<std::string>& label, const commands::CallingWindow& caller) {
  return label ? *label : caller.label;
}

// {width, height} ("struct Size"); "missing field `<name>`" when a member is absent.
std::expected<platform::Size, std::string> read_size(const commands::Json& v);
// {x, y} ("struct Position").
std::expected<platform::Point, std::string> read_position(const commands::Json& v);

}  // namespace velmora::bridge::shell_ops
