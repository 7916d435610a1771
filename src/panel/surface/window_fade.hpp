// The main window's fade in and out (0.18 s), and the state that lets a newer fade supersede an
// older one: every fade takes the next generation, and only the fade whose generation is still the
// latest may finish (order a hidden window out, put its opacity back).
//
// Without a compositing window manager the opacity steps show as nothing, but the fade still runs
// its course and the window is ordered out at its end.
//
// Thread-safe: the state is two atomics; `fade_window` runs on the main thread (or hands itself to
// it) and paces its frames from a thread of its own, which only posts work to the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::platform {
class Shell;
}

namespace velmora::panel::surface {

inline constexpr std::chrono::milliseconds kFadeDuration{180};

class FadeState {
 public:
  // A new fade: the next generation; the window counts as hiding while a fade-out runs.
  std::uint64_t begin(bool show) {
    hiding_.store(!show);
    return generation_.fetch_add(1) + 1;
  }
  bool current(std::uint64_t generation) const { return generation_.load() == generation; }
  // The fade of `generation` ends: true (and no longer hiding) when no newer fade started.
  bool finish(std::uint64_t generation) {
    if (!current(generation)) return false;
    hiding_.store(false);
    return true;
  }
  // A fade that ended at once (reduced motion).
  void settle() { hiding_.store(false); }
  bool hiding() const { return hiding_.load(); }
  std::uint64_t generation() const { return generation_.load(); }

 private:
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> hiding_{false};
};

// Fades the window of `label` in (made visible, focused, raised) or out (ordered out at the end).
// A window already shown and not fading out is only focused and raised. When the desktop asks to
// reduce motion the change is immediate. Errors: the shell's, "原生窗口已关闭" when the window is
// gone.
std::expected<void, std::string> fade_window(platform::Shell& shell, const std::shared_ptr<FadeState>& fade,
                                             std::string_view label, bool show);

}  // namespace velmora::panel::surface
