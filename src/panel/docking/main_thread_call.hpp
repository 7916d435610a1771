// Runs a window operation on the main thread and hands back its result: at once when already
// there, else through the shell's runner (at most 5 s, then "macOS 窗口操作超时"). A body that
// finishes after the caller gave up writes into a result nobody reads any more.
//
// Thread-safe: any thread.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/main_loop.hpp"

namespace velmora::panel {

inline constexpr char kNotOnMainThreadText[] = "AppKit 必须在主线程运行";

template <class Work>
auto call_on_main(platform::MainLoop& loop, Work work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if (loop.on_main_thread()) return work();
  auto slot = std::make_shared<std::optional<Result>>();
  auto ran = loop.run_on_main([slot, work = std::move(work)]() mutable { slot->emplace(work()); });
  if (!ran) return std::unexpected(std::move(ran.error()));
  if (!slot->has_value()) return std::unexpected(std::string(platform::kMainThreadTimeoutText));
  return std::move(**slot);
}

}  // namespace velmora::panel
