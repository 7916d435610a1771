// How window and screen facts reach pages: sizes {width, height} and positions {x, y} in physical
// pixels (logical points times the scale factor, rounded to whole pixels), monitors as
// {name, position, size, scaleFactor, workArea: {position, size}}, the theme as "light" or
// "dark", and the resize edges pages name.
//
// Pure functions; any thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/invocation.hpp"
#include "platform/screens.hpp"
#include "platform/windows.hpp"

namespace velmora::bridge::shell_ops {

commands::Json physical_size(platform::Size size, double scale);
commands::Json physical_position(platform::Point at, double scale);
commands::Json monitor_json(const platform::Monitor& monitor);
// A monitor as JSON, or null.
commands::Json optional_monitor_json(const std::optional<platform::Monitor>& monitor);
const char* theme_text(platform::Theme theme);

// The monitor whose frame holds the point given in physical pixels (the first in the list when
// frames overlap); nullopt when none does.
std::optional<platform::Monitor> monitor_at_physical(const std::vector<platform::Monitor>& monitors,
                                                     platform::Point at);
// The scale factor of the monitor holding the logical point; 1 when none does.
double scale_at_logical(const std::vector<platform::Monitor>& monitors, platform::Point at);

// "North", "South", "East", "West", "NorthEast", "NorthWest", "SouthEast", "SouthWest".
std::expected<platform::ResizeEdge, std::string> read_resize_edge(const commands::Json& v);

}  // namespace velmora::bridge::shell_ops
