// Where the preview overlay goes and what it paints: the tabs at the proposed width, each grown
// from its fixed edge, framed with a 36-point margin, with their labels, padlocks and badges.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "panel/rail_preview/preview_record.hpp"
#include "platform/rail_preview_overlay.hpp"

namespace velmora::panel::rail_preview {

inline constexpr double kOverlayMargin = 36;
// Larger than any screen: a frame beyond it comes from nonsense positions and is not drawn (it
// would cost a window surface of that size).
inline constexpr double kMaxOverlayExtent = 8192;

// red + green × 256 + blue × 65536.
platform::PreviewColour unpack_colour(std::uint32_t packed);

// The number a badge shows: the count below 100, else "99".
std::string badge_number(std::uint32_t count);

// The scene for `preview`; nullopt when there is nothing to draw (no rows, or a frame beyond
// kMaxOverlayExtent), which closes the overlay.
std::optional<platform::PreviewScene> overlay_scene(const RailWidthPreview& preview);

// The same from the record's JSON text; text that does not read as a record draws nothing.
std::optional<platform::PreviewScene> overlay_scene_from_text(std::string_view text);

}  // namespace velmora::panel::rail_preview
