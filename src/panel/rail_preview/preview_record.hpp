// The record the page sends while a rail tab's edge is dragged: the proposed width and each tab as
// measured in the page (CSS pixels, viewport coordinates, y downwards), read with the JSON
// reader's texts, checked against the limits the overlay relies on, and written back as compact
// JSON with the same member names.
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::panel::rail_preview {

using Json = nlohmann::json;

inline constexpr std::string_view kInvalidPreviewText = "无效的页签预览";
inline constexpr std::string_view kInvalidPreviewContentText = "无效的预览内容";
inline constexpr std::string_view kNotMainPanelText = "仅主面板可预览页签宽度";

inline constexpr double kMinWidth = 48;
inline constexpr double kMaxWidth = 144;
inline constexpr std::size_t kMaxRows = 64;
inline constexpr double kMaxRowHeight = 1000;
inline constexpr std::size_t kMaxLabelBytes = 2048;
inline constexpr std::size_t kMaxFontFamilyBytes = 512;

// Colours are packed red + green × 256 + blue × 65536 and always opaque.
struct RailWidthPreviewBadge {
  std::uint32_t count = 0;
  double edge_offset = 0;  // x of the bubble's left side from the tab's moving edge
  double top = 0;
  double size = 0;
  double font_size = 0;
  std::uint32_t background = 0;
  std::uint32_t foreground = 0;
  bool operator==(const RailWidthPreviewBadge&) const = default;
};

struct RailWidthPreviewRow {
  double anchor = 0;  // x of the tab's fixed edge: left when the rail grows right, else right
  double top = 0;
  double height = 0;
  double clip_top = 0;
  double clip_bottom = 0;
  std::array<double, 4> corners{};  // top left, top right, bottom right, bottom left
  std::uint32_t background = 0;
  std::uint32_t foreground = 0;
  std::string label;
  std::string font_family;
  double font_size = 0;
  std::uint32_t font_weight = 400;
  double padding = 0;
  bool add = false;
  bool locked = false;
  std::optional<RailWidthPreviewBadge> badge;
  bool operator==(const RailWidthPreviewRow&) const = default;
};

struct RailWidthPreview {
  double width = 0;
  double scale = 1;  // the page's device pixel ratio; carried, not drawn with
  bool grows_right = false;
  std::vector<RailWidthPreviewRow> rows;
  bool operator==(const RailWidthPreview&) const = default;
};

// Every member required (a row's `badge` may be absent or null); failures in the JSON reader's
// wording ("missing field `width`", "invalid type: string \"x\", expected f64", ...).
std::expected<RailWidthPreview, std::string> read_rail_width_preview(const Json& value);

// The limits: a finite width within 48 ... 144, at most 64 rows, and for each row finite
// positions, font size and padding, a height within (0, 1000], a label of at most 2048 bytes and
// a font family of at most 512. Fails with "无效的页签预览".
std::expected<void, std::string> check_rail_width_preview(const RailWidthPreview& preview);

// The record as compact JSON text with the page's member names.
std::string rail_width_preview_text(const RailWidthPreview& preview);

}  // namespace velmora::panel::rail_preview
