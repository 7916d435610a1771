#include "secondary_windows/openers.hpp"

#include <utility>

#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "secondary_windows/calendar_window.hpp"
#include "secondary_windows/write_guard.hpp"

namespace velmora::secondary_windows {
namespace {

void refuse(OpenDone done) {
  if (done) done(std::unexpected(std::string(kWindowNotAvailable)));
}

}  // namespace

void spawn_quick_add_open(commands::AppHandle, OpenDone done) { refuse(std::move(done)); }

void spawn_calendar_interact(commands::AppHandle app, OpenDone done) {
  auto calendar = app.states ? app.states->get<CalendarState>() : nullptr;
  if (!calendar || app.runtime == nullptr || app.shell == nullptr) return refuse(std::move(done));
  app.runtime->spawn([app, calendar = std::move(calendar), done = std::move(done)] {
    auto opened = open_calendar_window(app, *calendar, [app] { return check_write_guard(app); }, std::nullopt, true);
    if (done) done(std::move(opened));
  });
}

}  // namespace velmora::secondary_windows
