// Launch at login kept in memory, with failures the test switches on.
//
// Threading: any thread (one lock).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/autostart.hpp"

namespace velmora::platform::fake {

class FakeAutostart final : public Autostart {
 public:
  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;
  std::expected<bool, std::string> is_enabled() const override;

  // A set text makes every call fail with it.
  void fail_with(std::optional<std::string> text);
  // Calls of enable or disable that changed nothing because a failure was switched on do not count.
  int changes() const;

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  int changes_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace velmora::platform::fake
