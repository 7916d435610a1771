// Handing long blocking work (a network exchange) from a command body to the blocking pool.
#pragma once

#include <functional>
#include <utility>

#include "commands/app_handle.hpp"
#include "commands/runtime.hpp"

namespace velmora::app {

// Runs `work` on the blocking pool, or in place when there is no runtime (tests without one).
inline void run_blocking(const commands::AppHandle& app, std::function<void()> work) {
  if (app.runtime != nullptr) {
    app.runtime->spawn_blocking(std::move(work));
  } else {
    work();
  }
}

}  // namespace velmora::app
