#include "panel/surface/window_fade.hpp"

#include <system_error>
#include <thread>

#include "panel/docking/main_thread_call.hpp"
#include "panel/surface/native_status.hpp"
#include "platform/shell.hpp"

namespace velmora::panel::surface {
namespace {

constexpr int kFrames = 12;

// The fade's end: only the latest fade orders a faded-out window away, and every ending puts the
// opacity back so that the next show starts from an opaque window.
void finish_fade(platform::Shell& shell, FadeState& fade, const std::string& label, std::uint64_t generation,
                 bool show) {
  if (!fade.finish(generation)) return;
  if (!show) (void)shell.hide_window(label);
  (void)shell.set_window_opacity(label, 1);
}

// Paces the frames off the main thread; every frame and the end run on the main thread.
void run_frames(platform::Shell& shell, std::shared_ptr<FadeState> fade, std::string label, std::uint64_t generation,
                bool show) {
  for (int frame = 1; frame <= kFrames && fade->current(generation); ++frame) {
    std::this_thread::sleep_for(kFadeDuration / kFrames);
    const double progress = static_cast<double>(frame) / kFrames;
    shell.post_to_main([&shell, fade, label, generation, opacity = show ? progress : 1 - progress] {
      if (fade->current(generation)) (void)shell.set_window_opacity(label, opacity);
    });
  }
  shell.post_to_main([&shell, fade, label, generation, show] { finish_fade(shell, *fade, label, generation, show); });
}

std::expected<void, std::string> fade_on_main(platform::Shell& shell, const std::shared_ptr<FadeState>& fade,
                                              const std::string& label, bool show) {
  auto layer = native(shell.layer_state(label), label);
  if (!layer) return std::unexpected(layer.error());
  if (show && layer->visible && !fade->hiding()) return present_window(shell, label);

  const std::uint64_t generation = fade->begin(show);
  if (shell.reduce_motion()) {
    fade->settle();
    if (show) {
      if (auto opaque = native(shell.set_window_opacity(label, 1), label); !opaque) return opaque;
      return present_window(shell, label);
    }
    if (auto hidden = native(shell.hide_window(label), label); !hidden) return hidden;
    return native(shell.set_window_opacity(label, 1), label);
  }
  if (show) {
    if (auto clear = native(shell.set_window_opacity(label, 0), label); !clear) return clear;
    if (auto shown = present_window(shell, label); !shown) return shown;
  }
  try {
    std::thread(run_frames, std::ref(shell), fade, label, generation, show).detach();
  } catch (const std::system_error&) {
    // No thread for the frames: the fade ends at once rather than leaving the window half-done.
    finish_fade(shell, *fade, label, generation, show);
  }
  return {};
}

}  // namespace

std::expected<void, std::string> fade_window(platform::Shell& shell, const std::shared_ptr<FadeState>& fade,
                                             std::string_view label, bool show) {
  return call_on_main(shell, [&shell, fade, name = std::string(label), show] { return fade_on_main(shell, fade, name, show); });
}

}  // namespace velmora::panel::surface
