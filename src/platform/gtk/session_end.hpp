// The end of the desktop session, seen early enough to save: the session manager's client
// protocol (org.gnome.SessionManager on the session bus: the program registers as a client and
// hears QueryEndSession, EndSession and Stop) and logind's PrepareForShutdown on the system bus.
// Without a bus, a session manager or logind nothing is watched and nothing fails; the signals
// SIGTERM and SIGHUP that follow a session's end are handled elsewhere.
//
// The session manager is told it may go on as soon as it asks (QueryEndSession); at EndSession
// the program starts its quit and answers only when its event loop has ended, so the session
// waits for the save (up to the session manager's own time limit).
//
// Threading: main thread only; bus replies and signals arrive on the main loop.
#pragma once

#include <functional>

namespace velmora::platform::gtk {

class SessionEndWatch {
 public:
  // `on_end` runs on the main thread each time the session or the machine announces its end.
  explicit SessionEndWatch(std::function<void()> on_end);
  ~SessionEndWatch();
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

  // After the event loop: answers an EndSession that is still waiting for the program.
  void answer_pending_end();

  struct State;

 private:
  State* state_;  // freed by the destructor, or by the last bus request still under way
};

}  // namespace velmora::platform::gtk
