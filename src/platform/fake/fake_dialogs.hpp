// Dialogs answered by the test: answers are queued per kind and handed out in order; a dialog
// without a queued answer is cancelled (a message dialog gets its dismissal answer). Every
// request is recorded with the label of its parent window. `done` is called at once, on the
// calling thread.
//
// Threading: any thread (one lock; `done` runs outside it).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs.hpp"

namespace velmora::platform::fake {

class FakeDialogs final : public Dialogs {
 public:
  struct Request {
    std::string parent;
    std::string kind;  // "message", "open", "save"
    MessageDialog message;
    OpenDialog open;
    SaveDialog save;
  };

  void answer_message(MessageResult answer);
  void answer_open(OpenAnswer answer);
  void answer_save(SaveAnswer answer);
  std::vector<Request> requests() const;

  void message(std::string_view parent_label, MessageDialog dialog, std::function<void(MessageResult)> done) override;
  void open(std::string_view parent_label, OpenDialog dialog, std::function<void(OpenAnswer)> done) override;
  void save(std::string_view parent_label, SaveDialog dialog, std::function<void(SaveAnswer)> done) override;

 private:
  mutable std::mutex mutex_;
  std::deque<MessageResult> messages_;
  std::deque<OpenAnswer> opens_;
  std::deque<SaveAnswer> saves_;
  std::vector<Request> requests_;
};

}  // namespace velmora::platform::fake
