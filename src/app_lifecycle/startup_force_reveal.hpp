// `StartupForceReveal`: the one-shot flag, set by setup, that makes the main window show itself at
// start even when it would start hidden. Thread-safe; `consume` answers true at most once.
#pragma once

#include <atomic>

namespace velmora::app_lifecycle {

struct StartupForceReveal {
  explicit StartupForceReveal(bool forced) : flag(forced) {}

  // The flag's value, leaving it false.
  bool consume() { return flag.exchange(false); }

  std::atomic<bool> flag;
};

}  // namespace velmora::app_lifecycle
