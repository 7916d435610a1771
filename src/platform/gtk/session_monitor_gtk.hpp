// The screen-lock state from logind (the session's LockedHint and Active properties, system bus),
// else from the ScreenSaver service (GetActive, session bus). Each bus question waits at most
// kSessionQueryWait; no answer from either counts as unlocked.
//
// Threading: any thread (GDBus's synchronous calls carry their own loop).
#pragma once

#include <chrono>

#include "platform/session_monitor.hpp"

namespace velmora::platform::gtk {

inline constexpr std::chrono::milliseconds kSessionQueryWait{500};

class GdbusSessionMonitor final : public SessionMonitor {
 public:
  bool screen_unlocked() override;
};

}  // namespace velmora::platform::gtk
