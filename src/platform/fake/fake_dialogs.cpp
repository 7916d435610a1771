/*
 * Answers dialogs from three queues, one per kind, filled beforehand by the test. Each request
 * starts with the cancelling answer, swaps it for the front of its queue if there is one, is
 * recorded, and then reports through its callback before returning. Queues are independent, so a
 * queued save answer is never used up by an open dialog.
 */
#include "platform/fake/fake_dialogs.hpp"

namespace velmora::platform::fake {

void FakeDialogs::answer_message(MessageResult answer) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(answer));
}

void FakeDialogs::answer_open(OpenAnswer answer) {
  std::lock_guard lock(mutex_);
  opens_.push_back(std::move(answer));
}

void FakeDialogs::answer_save(SaveAnswer answer) {
  std::lock_guard lock(mutex_);
  saves_.push_back(std::move(answer));
}

std::vector<FakeDialogs::Request> FakeDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeDialogs::message(std::string_view parent_label, MessageDialog dialog, std::function<void(MessageResult)> done) {
  // Worked out before the dialog is moved into the record below. With yes_no and an empty queue
  // the answer is no.
  MessageResult answer = dismissal_of(dialog.buttons);
  {
    std::lock_guard lock(mutex_);
    if (!messages_.empty()) {
      answer = std::move(messages_.front());
      messages_.pop_front();
    }
    requests_.push_back(Request{std::string(parent_label), "message", std::move(dialog), {}, {}});
  }
  // Called with the lock released, so the callback may open another dialog or read the requests,
  // which already include this one.
  done(std::move(answer));
}

void FakeDialogs::open(std::string_view parent_label, OpenDialog dialog, std::function<void(OpenAnswer)> done) {
  // Here nullopt is a successful result meaning cancelled, not an error.
  OpenAnswer answer = std::nullopt;
  {
    std::lock_guard lock(mutex_);
    if (!opens_.empty()) {
      answer = std::move(opens_.front());
      opens_.pop_front();
    }
    requests_.push_back(Request{std::string(parent_label), "open", {}, std::move(dialog), {}});
  }
  done(std::move(answer));
}

void FakeDialogs::save(std::string_view parent_label, SaveDialog dialog, std::function<void(SaveAnswer)> done) {
  SaveAnswer answer = std::nullopt;
  {
    std::lock_guard lock(mutex_);
    if (!saves_.empty()) {
      answer = std::move(saves_.front());
      saves_.pop_front();
    }
    requests_.push_back(Request{std::string(parent_label), "save", {}, {}, std::move(dialog)});
  }
  done(std::move(answer));
}

}  // namespace velmora::platform::fake
