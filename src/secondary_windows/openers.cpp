#include "secondary_windows/openers.hpp"

#include <utility>

#include "commands/runtime.hpp"
#include "secondary_windows/quick_add.hpp"

namespace velmora::secondary_windows {
namespace {

void refuse(OpenDone done) {
  if (done) done(std::unexpected(std::string(kWindowNotAvailable)));
}

}  // namespace

void spawn_quick_add_open(commands::AppHandle app, OpenDone done) {
  auto open = [app, done = std::move(done)] {
    auto opened = open_quick_add_window(app);
    if (done) done(std::move(opened));
  };
  if (app.runtime == nullptr) {
    open();
    return;
  }
  app.runtime->spawn(std::move(open));
}

void spawn_calendar_interact(commands::AppHandle, OpenDone done) { refuse(std::move(done)); }

}  // namespace velmora::secondary_windows
