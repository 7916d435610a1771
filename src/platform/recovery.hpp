// What the recovery of a stuck program needs of the system: a yes/no question that does not depend
// on the program's own main thread (which may be the part that hangs), a fresh copy of the program
// told to wait for this one, and ending this process at once.
//
// On Linux the question is asked by a small dialog program of ours installed beside `velmora`
// (`velmora-recovery-prompt`), so a hung event loop cannot keep it from the screen.
//
// Threading: every method may be called from any thread; `ask` blocks its caller until answered.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.hpp"

namespace velmora::platform {

enum class QuestionAnswer {
  yes,
  no,
  unavailable,  // the question could not be put on screen
};

class Recovery {
 public:
  virtual ~Recovery() = default;

  // Asks a yes/no question titled `title`; Return chooses yes. Waits for the answer.
  virtual QuestionAnswer ask(std::string_view title, std::string_view message) = 0;
  // Starts the running program again with exactly "--velmora-recovery-parent" and this process's id;
  // fails with a text when the program's path is unknown or it cannot be started.
  virtual Status relaunch_after_self() = 0;
  // Ends this process at once with `status`, without any clean-up.
  virtual void end_process(int status) = 0;
};

}  // namespace velmora::platform
