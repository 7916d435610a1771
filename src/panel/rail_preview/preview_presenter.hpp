// The preview overlay's life: each preview shows or updates it, a null preview or one with nothing
// to draw closes it, and a check every 0.5 s closes it once more than 1.5 s have passed since the
// last update and no mouse button is held (a page that reloads mid-drag never sends the closing
// null). Time is read from a monotonic clock: a wall-clock step must neither keep the overlay up
// nor close it mid-drag.
//
// Threading: main thread only (the command hands its work there); the overlay calls `check` there.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "lib/monotonic_clock.hpp"
#include "platform/rail_preview_overlay.hpp"
#include "platform/window_layer.hpp"

namespace velmora::panel::rail_preview {

inline constexpr std::chrono::milliseconds kCloseCheckInterval{500};
inline constexpr std::chrono::milliseconds kIdleBeforeClose{1500};

bool overlay_idle_long_enough(lib::MonotonicClock::time_point now, lib::MonotonicClock::time_point last_update,
                              bool button_held);

class PreviewPresenter {
 public:
  // `layer` tells whether a mouse button is held.
  PreviewPresenter(platform::RailPreviewOverlay& overlay, const platform::WindowLayer& layer,
                   const lib::MonotonicClock& clock);

  // Shows `record_text` (a preview record as JSON text), or closes the overlay for nullopt, for
  // text that does not read as a record and for a record with nothing to draw.
  platform::Status present(const std::optional<std::string>& record_text);
  // The periodic close check.
  void check();

 private:
  platform::RailPreviewOverlay& overlay_;
  const platform::WindowLayer& layer_;
  const lib::MonotonicClock& clock_;
  lib::MonotonicClock::time_point last_update_{};
};

}  // namespace velmora::panel::rail_preview
