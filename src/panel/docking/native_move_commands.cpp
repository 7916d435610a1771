/*
 * Turns page commands into sessions that the docking step later acts on; no window is moved here.
 * Each starting command checks its arguments on the calling thread, then reads the window and
 * pointer inside call_on_main, so frame and pointer are captured together. Failures come back as
 * text, and only a successful capture opens a session.
 */
#include "panel/docking/native_move_commands.hpp"

#include <utility>

#include "panel/docking/main_thread_call.hpp"
#include "platform/shell.hpp"

namespace velmora::panel {
namespace {

using Unexpected = std::unexpected<std::string>;

}  // namespace

std::expected<ResizeStart, std::string> capture_resize_start(DockingEngine& engine, std::string_view label) {
  auto& shell = engine.shell();
  // The shell reads below are meant for the main thread, so another thread gets an error instead
  // of being forwarded.
  if (!shell.on_main_thread()) return Unexpected(kNotOnMainThreadText);
  auto frame = shell.window_frame(label);
  if (!frame) return Unexpected(std::move(frame.error()));
  auto pointer = shell.pointer_state();
  if (!pointer) return Unexpected(std::move(pointer.error()));
  // The button may have gone up before this body reached the main thread; a session begun then
  // would have no press to follow.
  if ((pointer->buttons & platform::kLeftButton) == 0) return Unexpected(kResizeCancelledText);
  return ResizeStart{*frame, pointer->position};
}

std::expected<void, std::string> start_main_window_drag(DockingEngine& engine) {
  if (!engine.shell().window_exists(kMainWindowLabel)) {
    return Unexpected(platform::window_missing_text(kMainWindowLabel));
  }
  return call_on_main(engine.shell(), [&engine]() -> std::expected<void, std::string> {
    auto layout = engine.list_screens(kMainWindowLabel);
    if (!layout) return Unexpected(std::move(layout.error()));
    // Replaces a drag that is still recorded, unlike begin_resize, which refuses a second session.
    engine.sessions.begin_drag({layout->window_frame, layout->cursor});
    return {};
  });
}

std::expected<bool, std::string> prepare_main_window_resize(DockingEngine& engine, std::string_view label,
                                                            const std::optional<std::string>& direction) {
  if (!engine.shell().window_exists(label)) return Unexpected(platform::window_missing_text(label));
  if (label != kMainWindowLabel) return Unexpected(kOnlyMainResizesText);
  if (!direction) return Unexpected(kMissingDirectionText);
  const auto parsed = parse_resize_direction(*direction);
  if (!parsed) return Unexpected(kInvalidDirectionText);
  // The parsed direction is captured by value because the body can still run after the caller
  // timed out and returned. The engine is held by reference and must outlive it.
  return call_on_main(engine.shell(), [&engine, direction = *parsed]() -> std::expected<bool, std::string> {
    auto start = capture_resize_start(engine, kMainWindowLabel);
    if (!start) return Unexpected(std::move(start.error()));
    if (auto begun = engine.sessions.begin_resize({direction, engine.now_ms(), start->frame, start->mouse}); !begun) {
      return Unexpected(std::move(begun.error()));
    }
    // The window must see the pointer for the whole resize, wherever the region left it.
    if (auto set = engine.shell().set_input_shape(kMainWindowLabel, std::nullopt); !set) {
      return Unexpected(std::move(set.error()));
    }
    return true;
  });
}

// Needs no main thread, since it only clears the locked session. Without a running resize it
// succeeds and changes nothing.
std::expected<void, std::string> cancel_main_window_resize(DockingEngine& engine, std::string_view label) {
  if (label != kMainWindowLabel) return Unexpected(kOnlyMainResizesText);
  engine.sessions.end_resize();
  return {};
}

}  // namespace velmora::panel
