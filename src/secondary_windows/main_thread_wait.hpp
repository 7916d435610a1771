// Window work the secondary windows' commands hand to the main thread and wait for without a
// time-out of their own: the answer comes when the main thread has run the work, or "channel
// closed" when the work was dropped unrun (the event loop ended first).
//
// Thread-safe: any thread; at once when already on the main thread.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/main_loop.hpp"

namespace velmora::secondary_windows {

inline constexpr char kChannelClosedText[] = "channel closed";

template <class Work>
auto on_main_thread(platform::MainLoop& loop, Work work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if (loop.on_main_thread()) return work();
  // As good as no limit: the loop answers or drops the work long before.
  constexpr auto kNoLimit = std::chrono::hours(24 * 365);
  auto slot = std::make_shared<std::optional<Result>>();
  (void)loop.run_on_main([slot, work = std::move(work)]() mutable { slot->emplace(work()); },
                         std::chrono::duration_cast<std::chrono::milliseconds>(kNoLimit));
  if (!slot->has_value()) return std::unexpected(std::string(kChannelClosedText));
  return std::move(**slot);
}

}  // namespace velmora::secondary_windows
