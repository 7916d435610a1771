#include "secondary_windows/openers.hpp"

#include <utility>

namespace velmora::secondary_windows {
namespace {

void refuse(OpenDone done) {
  if (done) done(std::unexpected(std::string(kWindowNotAvailable)));
}

}  // namespace

void spawn_quick_add_open(commands::AppHandle, OpenDone done) { refuse(std::move(done)); }

void spawn_calendar_interact(commands::AppHandle, OpenDone done) { refuse(std::move(done)); }

}  // namespace velmora::secondary_windows
