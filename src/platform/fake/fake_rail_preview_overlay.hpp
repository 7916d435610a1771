// The preview overlay played in process: it keeps the scene it was given and how often it was
// shown and closed; the test runs the periodic checks.
//
// Threading: as the real one, one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/rail_preview_overlay.hpp"

namespace velmora::platform::fake {

class FakeRailPreviewOverlay final : public RailPreviewOverlay {
 public:
  Status show(const PreviewScene& scene) override;
  void close() override;
  bool shown() const override { return scene_.has_value(); }
  void run_checks(std::chrono::milliseconds interval, std::function<void()> check) override;

  // What is painted now; nullopt while closed.
  const std::optional<PreviewScene>& scene() const { return scene_; }
  int shows() const { return shows_; }
  std::optional<std::chrono::milliseconds> check_interval() const { return interval_; }
  // Runs the periodic check once, as its timer would; nothing when no check runs.
  void run_check();

 private:
  std::optional<PreviewScene> scene_;
  std::function<void()> check_;
  std::optional<std::chrono::milliseconds> interval_;
  int shows_ = 0;
};

}  // namespace velmora::platform::fake
