/*
 * Drives the overlay from incoming previews and closes it when they stop. present stamps the time
 * of each drawable preview, and check compares that stamp with the clock while the overlay is up.
 */
#include "panel/rail_preview/preview_presenter.hpp"

#include "panel/rail_preview/overlay_layout.hpp"

namespace velmora::panel::rail_preview {

bool overlay_idle_long_enough(lib::MonotonicClock::time_point now, lib::MonotonicClock::time_point last_update,
                              bool button_held) {
  // The comparison is strict, so exactly 1500 ms of idling does not close it yet.
  return now - last_update > kIdleBeforeClose && !button_held;
}

PreviewPresenter::PreviewPresenter(platform::RailPreviewOverlay& overlay, const platform::WindowLayer& layer,
                                   const lib::MonotonicClock& clock)
    : overlay_(overlay), layer_(layer), clock_(clock) {}

platform::Status PreviewPresenter::present(const std::optional<std::string>& record_text) {
  auto scene = record_text ? overlay_scene_from_text(*record_text) : std::nullopt;
  if (!scene) {
    overlay_.close();
    return {};
  }
  // Read before show, which changes the answer; the checks are started only when the overlay goes
  // from hidden to shown.
  const bool was_shown = overlay_.shown();
  last_update_ = clock_.now();
  if (auto shown = overlay_.show(*scene); !shown) return shown;
  // The callback holds this, so the presenter must outlive the checks.
  if (!was_shown) overlay_.run_checks(kCloseCheckInterval, [this] { check(); });
  return {};
}

void PreviewPresenter::check() {
  if (!overlay_.shown()) return;
  // A pointer that cannot be read holds no button: the overlay must not outlive its drag.
  const auto pointer = layer_.pointer_state();
  const bool button_held = pointer && pointer->buttons != 0;
  if (overlay_idle_long_enough(clock_.now(), last_update_, button_held)) overlay_.close();
}

}  // namespace velmora::panel::rail_preview
