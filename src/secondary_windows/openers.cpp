/*
 * Turns an opening into a closure whose result goes to `done`, and gives that closure to the
 * runtime so the calling handler need not wait for the window. When there is no runtime, the same
 * closure runs on the calling thread and has finished when the function returns.
 */
#include "secondary_windows/openers.hpp"

#include <utility>

#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "secondary_windows/calendar_window.hpp"
#include "secondary_windows/quick_add.hpp"
#include "secondary_windows/write_guard.hpp"

namespace velmora::secondary_windows {
namespace {

// On a worker of the runtime, or at once without one.
void run_opening(commands::AppHandle app, std::function<std::expected<void, std::string>()> opening, OpenDone done) {
  auto open = [opening = std::move(opening), done = std::move(done)] {
    auto opened = opening();
    if (done) done(std::move(opened));
  };
  if (app.runtime == nullptr) {
    open();
    return;
  }
  app.runtime->spawn(std::move(open));
}

}  // namespace

void spawn_quick_add_open(commands::AppHandle app, OpenDone done) {
  run_opening(app, [app] { return open_quick_add_window(app); }, std::move(done));
}

void spawn_calendar_interact(commands::AppHandle app, OpenDone done) {
  auto calendar = app.states ? app.states->get<CalendarState>() : nullptr;
  // Refused before anything is queued: `done` then runs on the calling thread, before this
  // function returns, and no worker is used.
  if (!calendar || app.shell == nullptr) {
    if (done) done(std::unexpected(std::string(kWindowNotAvailable)));
    return;
  }
  run_opening(
      app,
      [app, calendar = std::move(calendar)] {
        return open_calendar_window(app, *calendar, [app] { return check_write_guard(app); }, std::nullopt, true);
      },
      std::move(done));
}

}  // namespace velmora::secondary_windows
