// The state of the desktop session as reminders need it: whether the screen is locked (or the
// session is not the one in front on its seat). Unknown counts as unlocked, so a desktop without a
// way to ask never holds reminders back.
//
// On Linux: logind's session properties (LockedHint, Active) on the system bus, else the
// ScreenSaver service on the session bus; each question is bounded in time.
//
// Threading: any thread.
#pragma once

namespace velmora::platform {

class SessionMonitor {
 public:
  virtual ~SessionMonitor() = default;

  // False while the screen is locked or the session is in the background; true otherwise,
  // also when nothing answers.
  virtual bool screen_unlocked() = 0;
};

}  // namespace velmora::platform
