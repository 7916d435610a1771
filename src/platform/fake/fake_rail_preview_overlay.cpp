#include "platform/fake/fake_rail_preview_overlay.hpp"

#include <utility>

namespace velmora::platform::fake {

Status FakeRailPreviewOverlay::show(const PreviewScene& scene) {
  scene_ = scene;
  ++shows_;
  return {};
}

void FakeRailPreviewOverlay::close() {
  scene_.reset();
  check_ = nullptr;
  interval_.reset();
}

void FakeRailPreviewOverlay::run_checks(std::chrono::milliseconds interval, std::function<void()> check) {
  interval_ = interval;
  check_ = std::move(check);
}

void FakeRailPreviewOverlay::run_check() {
  if (check_) {
    auto check = check_;  // the check may close the overlay and drop its own function
    check();
  }
}

}  // namespace velmora::platform::fake
