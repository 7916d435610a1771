/*
 * Reads a preview record from JSON, checks its limits and writes it back as text. Reading goes
 * from the record down through rows, corners and badges; each level uses take for its required
 * fields and hands the first error text up unchanged. Limits are a separate step, so a record that
 * reads well can still fail check_rail_width_preview. The writer uses the same key names as the
 * readers, and a new field has to be added to both.
 */
#include "panel/rail_preview/preview_record.hpp"

#include <cmath>
#include <utility>

#include "commands/arguments.hpp"
#include "lib/json_value_text.hpp"

namespace velmora::panel::rail_preview {
namespace {

namespace read = commands::read;

// The result shape that take expects from a reader: a value or an error text. It lets corners and
// rows be passed to take just like the readers for plain values.
template <class T>
using Read = std::expected<T, std::string>;

// Reads `key` of `object` into `target`; on failure keeps the reader's text in `error`. Members
// are read in declaration order with &&, so the first failure is the one reported.
template <class T, class Reader>
bool take(const Json& object, const char* key, Reader reader, T& target, std::string& error) {
  // Only the requested key is looked up, so extra members in the object are ignored.
  auto it = object.find(key);
  if (it == object.end()) {
    error = std::string("missing field `") + key + "`";
    return false;
  }
  auto value = reader(*it);
  // The reader's text is passed on as it is, without the key's name; only a missing field is
  // reported by name.
  if (!value) {
    error = std::move(value.error());
    return false;
  }
  // Reached only on success, so a failed read leaves the target's earlier value alone.
  target = std::move(*value);
  return true;
}

Read<std::array<double, 4>> corners(const Json& value) {
  constexpr std::string_view kWanted = "an array of length 4";
  if (!value.is_array()) return std::unexpected(lib::invalid_type(value, kWanted));
  // The length is checked before the elements, so three radii give "invalid length 3, expected an
  // array of length 4" even if one of them is not a number.
  if (value.size() != 4) {
    return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected " + std::string(kWanted));
  }
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    auto radius = read::number(value[i]);
    if (!radius) return std::unexpected(std::move(radius.error()));
    out[i] = *radius;
  }
  return out;
}

Read<RailWidthPreviewBadge> badge(const Json& value) {
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "struct RailWidthPreviewBadge"));
  RailWidthPreviewBadge b;
  std::string error;
  // && stops at the first failure, so error still holds that failure's text when the chain ends.
  // Reordering the calls changes which problem is reported when there are several.
  const bool read_all =
      take(value, "count", read::u32, b.count, error) && take(value, "edgeOffset", read::number, b.edge_offset, error) &&
      take(value, "top", read::number, b.top, error) && take(value, "size", read::number, b.size, error) &&
      take(value, "fontSize", read::number, b.font_size, error) &&
      take(value, "background", read::u32, b.background, error) &&
      take(value, "foreground", read::u32, b.foreground, error);
  if (!read_all) return std::unexpected(std::move(error));
  return b;
}

Read<RailWidthPreviewRow> row(const Json& value) {
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "struct RailWidthPreviewRow"));
  RailWidthPreviewRow r;
  std::string error;
  const bool read_all =
      take(value, "anchor", read::number, r.anchor, error) && take(value, "top", read::number, r.top, error) &&
      take(value, "height", read::number, r.height, error) &&
      take(value, "clipTop", read::number, r.clip_top, error) &&
      take(value, "clipBottom", read::number, r.clip_bottom, error) &&
      take(value, "corners", corners, r.corners, error) &&
      take(value, "background", read::u32, r.background, error) &&
      take(value, "foreground", read::u32, r.foreground, error) && take(value, "label", read::string, r.label, error) &&
      take(value, "fontFamily", read::string, r.font_family, error) &&
      take(value, "fontSize", read::number, r.font_size, error) &&
      take(value, "fontWeight", read::u32, r.font_weight, error) &&
      take(value, "padding", read::number, r.padding, error) && take(value, "add", read::boolean, r.add, error) &&
      take(value, "locked", read::boolean, r.locked, error);
  if (!read_all) return std::unexpected(std::move(error));
  // The badge is the one optional member, so it bypasses take, which would report its absence as
  // an error. Absent and null both mean no badge, but a malformed badge fails the whole row.
  if (auto it = value.find("badge"); it != value.end() && !it->is_null()) {
    auto b = badge(*it);
    if (!b) return std::unexpected(std::move(b.error()));
    r.badge = *b;
  }
  return r;
}

Read<std::vector<RailWidthPreviewRow>> rows(const Json& value) {
  if (!value.is_array()) return std::unexpected(lib::invalid_type(value, "a sequence"));
  std::vector<RailWidthPreviewRow> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto r = row(item);
    // One bad row rejects the entire list; the rows already read are dropped.
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

// Tests the numbers that place and size a row, then its texts. Corner radii are not tested here:
// corner_radius in the layout turns negative or NaN ones into 0 and caps large ones.
bool row_within_limits(const RailWidthPreviewRow& r) {
  for (double v : {r.anchor, r.top, r.height, r.clip_top, r.clip_bottom, r.font_size, r.padding}) {
    if (!std::isfinite(v)) return false;
  }
  // Text limits count bytes, not characters, so a letter that takes two bytes in UTF-8 counts
  // twice. A height equal to the maximum passes, while 0 does not.
  return r.height > 0 && r.height <= kMaxRowHeight && r.label.size() <= kMaxLabelBytes &&
         r.font_family.size() <= kMaxFontFamilyBytes;
}

}  // namespace

// Checks presence and types only; ranges and counts are left to check_rail_width_preview.
std::expected<RailWidthPreview, std::string> read_rail_width_preview(const Json& value) {
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "struct RailWidthPreview"));
  RailWidthPreview preview;
  std::string error;
  const bool read_all = take(value, "width", read::number, preview.width, error) &&
                        take(value, "scale", read::number, preview.scale, error) &&
                        take(value, "growsRight", read::boolean, preview.grows_right, error) &&
                        take(value, "rows", rows, preview.rows, error);
  if (!read_all) return std::unexpected(std::move(error));
  return preview;
}

std::expected<void, std::string> check_rail_width_preview(const RailWidthPreview& preview) {
  // Both width limits are inclusive, and an empty list of rows passes.
  const bool fits = std::isfinite(preview.width) && preview.width >= kMinWidth && preview.width <= kMaxWidth &&
                    preview.rows.size() <= kMaxRows;
  // Each violation gives the same text, here and for single rows, so the caller cannot tell from
  // it which limit was broken.
  if (!fits) return std::unexpected(std::string(kInvalidPreviewText));
  for (const auto& r : preview.rows) {
    if (!row_within_limits(r)) return std::unexpected(std::string(kInvalidPreviewText));
  }
  return {};
}

std::string rail_width_preview_text(const RailWidthPreview& preview) {
  using Ordered = nlohmann::ordered_json;
  // Made an array explicitly because a default value would be null: a preview without rows then
  // writes [], which the rows reader accepts.
  Ordered rows = Ordered::array();
  for (const auto& r : preview.rows) {
    // A row without a badge writes null, which the row reader takes as no badge, so the key is
    // present in every row.
    Ordered badge = nullptr;
    if (r.badge) {
      const auto& b = *r.badge;
      badge = Ordered{{"count", b.count},           {"edgeOffset", b.edge_offset}, {"top", b.top},
                      {"size", b.size},             {"fontSize", b.font_size},     {"background", b.background},
                      {"foreground", b.foreground}};
    }
    // nlohmann turns a braced list of pairs that start with a string into an object, and the
    // ordered type keeps the members in the order written here.
    rows.push_back(Ordered{{"anchor", r.anchor},
                           {"top", r.top},
                           {"height", r.height},
                           {"clipTop", r.clip_top},
                           {"clipBottom", r.clip_bottom},
                           {"corners", r.corners},
                           {"background", r.background},
                           {"foreground", r.foreground},
                           {"label", r.label},
                           {"fontFamily", r.font_family},
                           {"fontSize", r.font_size},
                           {"fontWeight", r.font_weight},
                           {"padding", r.padding},
                           {"add", r.add},
                           {"locked", r.locked},
                           {"badge", std::move(badge)}});
  }
  Ordered record{{"width", preview.width}, {"scale", preview.scale}, {"growsRight", preview.grows_right},
                 {"rows", std::move(rows)}};
  // An indent of -1 gives compact text on a single line. The replace handler substitutes U+FFFD
  // for invalid UTF-8 in a label or font name, where the default handler would throw.
  return record.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

}  // namespace velmora::panel::rail_preview
