/*
 * Opens the calendar window, fits its frame to the displays and moves it between pinned and
 * ordinary. An opening holds one mutex from start to end: it builds the window if there is none,
 * waits for the page's ready flag, then fits, shows and pins it. The shell's frames are logical,
 * so they are turned into physical pixels for fitting and back again when set. The shared pinned
 * flag changes only after the window has changed and, for enable and disable, the choice is saved.
 * Desktop-bottom actions give way when the generation counter has moved on.
 */
#include "secondary_windows/calendar_window.hpp"

#include <cmath>
#include <vector>

#include "platform/shell.hpp"
#include "secondary_windows/main_thread_wait.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

using Unexpected = std::unexpected<std::string>;
using Status = std::expected<void, std::string>;

constexpr std::string_view kCalendarControlsLabel = "calendar-controls";

// How far a pin action may bring the calendar forward. `show_and_focus` also makes pin_on_main
// clear the desktop-bottom state when the calendar ends up pinned.
enum class ShowMode { no_show, show, show_and_focus };

// Physical pixels of a logical extent or coordinate.
std::int64_t physical(double points, double scale) { return std::llround(points * scale); }
// Left unrounded so that a round trip keeps the pixel count: 500 pixels at 1.5 are 333.33 points,
// which physical() turns back into 500.
double logical(std::int64_t pixels, double scale) { return static_cast<double>(pixels) / scale; }

std::expected<std::vector<CalendarDisplay>, std::string> displays_of(platform::Shell& shell) {
  auto monitors = shell.monitors();
  if (!monitors) return Unexpected(monitors.error());
  std::vector<CalendarDisplay> displays;
  for (const auto& m : *monitors) {
    // A scale of zero or less counts as 1, because logical() divides by it. A work area 1280
    // points wide at 1.5 becomes 1920 pixels.
    const double s = m.scale_factor > 0 ? m.scale_factor : 1;
    const auto& w = m.work_area;
    displays.push_back({{static_cast<std::int32_t>(physical(w.position.x, s)),
                         static_cast<std::int32_t>(physical(w.position.y, s)),
                         static_cast<std::uint32_t>(physical(w.size.width, s)),
                         static_cast<std::uint32_t>(physical(w.size.height, s))},
                        s});
  }
  return displays;
}

// Sets the calendar's minimum, size and position from physical pixels at `scale`.
Status apply_frame(platform::Shell& shell, const FittedCalendar& fitted, double scale, double window_scale) {
  // The minimum uses the scale of the display the frame lands on, while size and position use the
  // window's own current scale. 900 pixels at 1.5 make a minimum of 600 points.
  const platform::Size min{logical(fitted.min_width, scale), logical(fitted.min_height, scale)};
  if (auto set = shell.set_min_size(kCalendarLabel, min); !set) return set;
  auto state = shell.window_state(kCalendarLabel);
  if (!state) return Unexpected(state.error());
  const CalendarBounds& f = fitted.frame;
  // Compared as whole pixels, so fractions lost in the logical values do not cause a resize to the
  // size the window already has.
  if (physical(state->outer_size.width, window_scale) != f.width ||
      physical(state->outer_size.height, window_scale) != f.height) {
    if (auto set = shell.set_window_size(kCalendarLabel, {logical(f.width, window_scale), logical(f.height, window_scale)});
        !set) {
      return set;
    }
  }
  if (physical(state->outer_position.x, window_scale) != f.x || physical(state->outer_position.y, window_scale) != f.y) {
    return shell.set_window_position(kCalendarLabel, {logical(f.x, window_scale), logical(f.y, window_scale)});
  }
  return {};
}

// Takes physical pixels. fit_calendar_frame settles the frame first; the display is then looked up
// from the fitted corner, not the requested one, since fitting may move it.
Status fit_calendar_bounds(platform::Shell& shell, const CalendarBounds& bounds) {
  auto displays = displays_of(shell);
  if (!displays) return Unexpected(displays.error());
  auto fitted = fit_calendar_frame(*displays, bounds);
  if (!fitted) return Unexpected(fitted.error());
  auto state = shell.window_state(kCalendarLabel);
  if (!state) return Unexpected(state.error());
  double n = 1;
  // The first display whose work area holds the top left corner gives the scale, or 1 if none
  // does. Right and bottom edges are exclusive: with an area from 0 and 1920 wide, x = 1919 is
  // inside and x = 1920 is not. The sums are 64-bit so that a negative origin plus an unsigned
  // width does not wrap.
  for (const auto& d : *displays) {
    const auto& a = d.work_area;
    if (fitted->frame.x >= a.x && fitted->frame.y >= a.y && fitted->frame.x < std::int64_t(a.x) + a.width &&
        fitted->frame.y < std::int64_t(a.y) + a.height) {
      n = d.scale;
      break;
    }
  }
  return apply_frame(shell, *fitted, n, state->scale_factor > 0 ? state->scale_factor : 1);
}

Status revalidate_on_main(platform::Shell& shell) {
  auto state = shell.window_state(kCalendarLabel);
  if (!state) return Unexpected(state.error());
  if (state->minimized || state->maximized) return {};
  const double s = state->scale_factor > 0 ? state->scale_factor : 1;
  // Sizes are held at 0 or more before the cast, as a negative one would become a huge unsigned
  // width.
  return fit_calendar_bounds(shell, {static_cast<std::int32_t>(physical(state->outer_position.x, s)),
                                     static_cast<std::int32_t>(physical(state->outer_position.y, s)),
                                     static_cast<std::uint32_t>(std::max<std::int64_t>(physical(state->outer_size.width, s), 0)),
                                     static_cast<std::uint32_t>(std::max<std::int64_t>(physical(state->outer_size.height, s), 0))});
}

// A new calendar at its default size, centred in the work area of the main panel's display.
Status place_new_calendar(platform::Shell& shell) {
  // Without a main panel, or when its monitor cannot be told, the new window stays where it was
  // created, and that counts as success.
  if (!shell.window_exists("main")) return {};
  auto monitor = shell.window_monitor("main");
  if (!monitor || !*monitor) return {};
  const double s = (*monitor)->scale_factor > 0 ? (*monitor)->scale_factor : 1;
  const auto& w = (*monitor)->work_area;
  const CalendarBounds frame = default_calendar_frame(
      {{static_cast<std::int32_t>(physical(w.position.x, s)), static_cast<std::int32_t>(physical(w.position.y, s)),
        static_cast<std::uint32_t>(physical(w.size.width, s)), static_cast<std::uint32_t>(physical(w.size.height, s))},
       s});
  if (auto set = shell.set_window_size(kCalendarLabel, {logical(frame.width, s), logical(frame.height, s)}); !set) {
    return set;
  }
  return shell.set_window_position(kCalendarLabel, {logical(frame.x, s), logical(frame.y, s)});
}

// Pinned: below other windows, on every workspace, out of the taskbar and pagers, not hidden with
// the application. Unpinned: an ordinary window.
Status apply_pinned(platform::Shell& shell, bool pinned) {
  if (!shell.window_exists(kCalendarLabel)) return Unexpected(kCalendarClosedText);
  const auto level = pinned ? platform::WindowLevel::below : platform::WindowLevel::normal;
  // The steps stop at the first failure and leave the earlier ones in place; undoing them is up to
  // the caller. Hiding takes the opposite value, since a pinned calendar must not hide with the
  // application.
  for (auto step : {std::function<Status()>([&] { return shell.set_window_level(kCalendarLabel, level); }),
                    std::function<Status()>([&] { return shell.set_on_all_workspaces(kCalendarLabel, pinned); }),
                    std::function<Status()>([&] { return shell.set_skip_taskbar(kCalendarLabel, pinned); }),
                    std::function<Status()>([&] { return shell.set_skip_pager(kCalendarLabel, pinned); }),
                    std::function<Status()>([&] { return shell.set_can_hide(kCalendarLabel, !pinned); })}) {
    if (auto done = step(); !done) return done;
  }
  if (shell.window_exists(kCalendarControlsLabel)) (void)shell.destroy_window(kCalendarControlsLabel);
  return {};
}

// Runs on the main thread. Status, minimize and close answer with the current pin and change no
// preference; the other three work out a target, apply it, save it if needed and announce it.
std::expected<bool, std::string> pin_on_main(platform::Shell& shell, CalendarState& state, std::string_view action,
                                             ShowMode mode) {
  const bool current = state.pinned.load();
  if (action == "status") return current;
  if (action == "minimize") {
    if (current) return Unexpected(kPinnedNoMinimizeText);
    if (auto done = shell.minimize_window(kCalendarLabel); !done) return Unexpected(done.error());
    return current;
  }
  if (action == "close") {
    if (auto done = shell.close_window(kCalendarLabel); !done) return Unexpected(done.error());
    return current;
  }
  if (action != "enable" && action != "disable" && action != "restore") return Unexpected(kUnknownCalendarActionText);

  const bool target = action == "enable" ? true : action == "disable" ? false : state.preferences.read_fixed();
  // Unpinning, or showing with focus, also ends any desktop-bottom work: raising the generation
  // makes queued steps out of date, and the current pin is applied afresh before the event goes
  // out.
  if (!target || mode == ShowMode::show_and_focus) {
    state.generation.fetch_add(1);
    if (auto done = apply_pinned(shell, current); !done) return Unexpected(done.error());
    shell.emit_all(kCalendarBottomStateEvent, false);
    if (action == "restore") {
      if (auto done = state.preferences.write_bottom_off(); !done) return Unexpected(done.error());
    }
  }
  // A minimised window is restored before it is shown. With `no_show`, neither its visibility nor
  // its minimised state is touched here.
  if (mode != ShowMode::no_show) {
    auto window = shell.window_state(kCalendarLabel);
    if (!window) return Unexpected(window.error());
    if (window->minimized) {
      if (auto done = shell.unminimize_window(kCalendarLabel); !done) return Unexpected(done.error());
    }
    if (auto done = shell.show_window(kCalendarLabel); !done) return Unexpected(done.error());
  }
  // A failure may leave only some steps applied, so the former state is put back as far as
  // possible. The first error is the one returned.
  if (auto done = apply_pinned(shell, target); !done) {
    (void)apply_pinned(shell, current);
    return Unexpected(done.error());
  }
  // A restore took its target from this very file, so only enable and disable write it. If the
  // save fails, the window returns to its former state, and the flag below has not changed yet.
  if (action != "restore") {
    if (auto saved = state.preferences.write_fixed(target); !saved) {
      (void)apply_pinned(shell, current);
      return Unexpected(saved.error());
    }
  }
  state.pinned.store(target);
  shell.emit_all(kCalendarFixedStateEvent, target);
  if (mode == ShowMode::show_and_focus) {
    if (auto done = shell.focus_window(kCalendarLabel); !done) return Unexpected(done.error());
  }
  return target;
}

std::expected<bool, std::string> pin_action(platform::Shell& shell, CalendarState& state, std::string_view action,
                                            ShowMode mode) {
  auto answer = on_main_thread(shell, [&] { return pin_on_main(shell, state, action, mode); });
  // The closed channel is known only by its text, so the comparison must use the same constant
  // that on_main_thread returns.
  if (!answer && answer.error() == kChannelClosedText) return Unexpected(kCalendarNotRespondingText);
  return answer;
}

}  // namespace

void CalendarState::set_ready() {
  {
    std::lock_guard lock(ready_mutex_);
    ready_ = true;
  }
  ready_changed_.notify_all();
}

void CalendarState::clear_ready() {
  std::lock_guard lock(ready_mutex_);
  ready_ = false;
}

// Returns at once when the flag is already set. The condition is tested again after each wake-up,
// so a spurious one does not count as ready.
bool CalendarState::wait_ready(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(ready_mutex_);
  return ready_changed_.wait_until(lock, deadline, [this] { return ready_; });
}

std::expected<void, std::string> open_calendar_window(commands::AppHandle app, CalendarState& state,
                                                      const CalendarWriteGuard& write_guard,
                                                      std::optional<CalendarBounds> bounds, bool activate) {
  std::lock_guard opening(state.opening);
  if (auto guard = write_guard(); !guard) return guard;
  platform::Shell& shell = *app.shell;
  // A remembered frame wins over the caller's. Either is used only when the window is built below;
  // an existing calendar keeps its frame and is merely refitted later.
  if (auto stored = state.preferences.read_bounds()) bounds = stored;

  if (!shell.window_exists(kCalendarLabel)) {
    state.generation.fetch_add(1);
    // Cleared before the window is created: an earlier page's report must not count, and clearing
    // afterwards could wipe out a quick report from the new page.
    state.clear_ready();
    auto built = on_main_thread(shell, [&]() -> Status {
      if (auto made = shell.create_window(window_options(SecondaryWindow::calendar)); !made) return made;
      if (auto placed = place_new_calendar(shell); !placed) return placed;
      if (bounds) return fit_calendar_bounds(shell, *bounds);
      return {};
    });
    if (!built) return built;
  }

  // A quiet opening leaves a visible calendar as it is, without refresh or refit. If visibility
  // cannot be read, the full opening goes on.
  if (!activate) {
    auto visible = shell.window_visible(kCalendarLabel);
    if (visible && *visible) return {};
  }

  // A window whose page never reported is destroyed, so that the next opening finds none and
  // builds a new one. If that fails too, the message carries both reasons.
  if (!state.wait_ready(std::chrono::steady_clock::now() + kCalendarReadyWait)) {
    auto destroyed = shell.destroy_window(kCalendarLabel);
    if (!destroyed) return Unexpected(std::string(kCalendarNotReadyText) + kCalendarNotReleasedText + destroyed.error());
    return Unexpected(kCalendarNotReadyText);
  }

  auto shown = on_main_thread(shell, [&]() -> Status {
    auto window = shell.window_state(kCalendarLabel);
    if (!window) return Unexpected(window.error());
    // Must come before the refit, which does nothing while the window is minimised.
    if (window->minimized) {
      if (auto done = shell.unminimize_window(kCalendarLabel); !done) return done;
    }
    return revalidate_on_main(shell);
  });
  if (!shown) return shown;
  // Asked again because the wait may have taken seconds, and restoring the pin can write
  // preference files.
  if (auto guard = write_guard(); !guard) return guard;
  if (auto pinned = pin_action(shell, state, "restore", activate ? ShowMode::show_and_focus : ShowMode::show);
      !pinned) {
    return Unexpected(pinned.error());
  }
  // Only the quiet opening needs this: with `activate`, pin_on_main has already announced and
  // saved the desktop-bottom mode as off.
  if (!activate) {
    if (auto bottom = calendar_bottom_action(app, state, "restore"); !bottom) return Unexpected(bottom.error());
  }
  shell.emit_all(kCalendarRefreshEvent, nullptr);
  return {};
}

std::expected<void, std::string> revalidate_calendar_bounds(commands::AppHandle app) {
  platform::Shell& shell = *app.shell;
  return on_main_thread(shell, [&shell] { return revalidate_on_main(shell); });
}

// An invalid frame is refused before the file is touched, so the last good one stays remembered.
std::expected<void, std::string> remember_calendar_bounds(CalendarState& state, const CalendarBounds& bounds) {
  if (!valid_calendar_bounds(bounds)) return Unexpected(kCalendarBoundsInvalidText);
  return state.preferences.write_bounds(bounds);
}

std::expected<bool, std::string> calendar_fixed_action(commands::AppHandle app, CalendarState& state,
                                                       std::string_view action) {
  return pin_action(*app.shell, state, action, ShowMode::no_show);
}

std::expected<bool, std::string> calendar_bottom_action(commands::AppHandle app, CalendarState& state,
                                                        std::string_view action) {
  if (action == "enable") return Unexpected(kBottomRetiredText);
  if (action == "status") return false;
  if (action != "disable" && action != "restore") return Unexpected(kUnknownBottomActionText);
  // The number this action must still find when its work runs. If the counter goes from 4 to 5
  // here and another action raises it to 6 first, this one is refused as superseded.
  const std::uint64_t generation = state.generation.fetch_add(1) + 1;
  platform::Shell& shell = *app.shell;
  auto answer = on_main_thread(shell, [&]() -> std::expected<bool, std::string> {
    if (state.generation.load() != generation) return Unexpected(kBottomSupersededText);
    const bool pinned = state.pinned.load();
    // A stored true is cleared before the window is touched, so a failed save ends the action with
    // the window unchanged.
    if (action == "restore" && pinned && state.preferences.read_bottom()) {
      if (auto done = state.preferences.write_bottom_off(); !done) return Unexpected(done.error());
    }
    if (auto done = apply_pinned(shell, pinned); !done) return Unexpected(done.error());
    shell.emit_all(kCalendarBottomStateEvent, false);
    if (action == "restore") {
      if (auto done = state.preferences.write_bottom_off(); !done) return Unexpected(done.error());
    }
    return false;
  });
  if (!answer && answer.error() == kChannelClosedText) return Unexpected(kBottomNotRespondingText);
  return answer;
}

}  // namespace velmora::secondary_windows
