// One round of the docking poll thread at a time: the ticks, the docking step on the main thread,
// the return of a window lost off every screen, and the rail-mode countdown that folds the panel
// on the second round the pointer spends outside it. The thread itself only sleeps `period()`
// between rounds.
//
// Not thread-safe: owned by the poll thread (tests drive it directly).
#pragma once

#include <chrono>

#include "lib/monotonic_clock.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/docking/poll_rounds.hpp"

namespace velmora::panel {

class DockingPoll {
 public:
  explicit DockingPoll(DockingEngine& engine);

  // 16 ms while a native drag or resize runs, else 80 ms.
  std::chrono::milliseconds period() const;
  // One round; false once the main window no longer exists (the thread ends).
  bool round();

 private:
  DockingEngine& engine_;
  PollTicks ticks_;
  PollRounds rounds_;
};

}  // namespace velmora::panel
