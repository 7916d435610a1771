/*
 * Reads the size and position records sent by pages, stopping at the first member that is absent
 * or unreadable.
 */
#include "bridge/shell_ops/shell_access.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using commands::Json;

std::expected<double, std::string> number_field(const Json& record, std::string_view name) {
  auto it = record.find(name);
  // An absent member is told apart from a present one of the wrong kind: {"width": null} gets past
  // this test and is judged by the number reader.
  if (it == record.end()) return std::unexpected("missing field `" + std::string(name) + "`");
  return commands::read::number(*it);
}

}  // namespace

std::expected<platform::Size, std::string> read_size(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Size"));
  // Width is settled before height, so an empty object reports only `width` as missing.
  auto width = number_field(v, "width");
  if (!width) return std::unexpected(width.error());
  auto height = number_field(v, "height");
  if (!height) return std::unexpected(height.error());
  return platform::Size{*width, *height};
}

std::expected<platform::Point, std::string> read_position(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Position"));
  auto x = number_field(v, "x");
  if (!x) return std::unexpected(x.error());
  auto y = number_field(v, "y");
  if (!y) return std::unexpected(y.error());
  return platform::Point{*x, *y};
}

}  // namespace velmora::bridge::shell_ops
