/*
 * Scripts the answers to recovery questions and records questions, relaunches and exit statuses
 * instead of acting on them. A question is logged first, then blocks while held, then takes the
 * next queued answer. Changes to the log wake a waiting test, which checks its condition again.
 */
#include "platform/fake/fake_recovery.hpp"

#include <algorithm>

namespace velmora::platform::fake {

void FakeRecovery::answer(QuestionAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void FakeRecovery::hold(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  changed_.notify_all();
}

void FakeRecovery::fail_relaunch(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  relaunch_failure_ = std::move(text);
}

std::vector<FakeRecovery::Question> FakeRecovery::questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

int FakeRecovery::relaunches() const {
  std::lock_guard lock(mutex_);
  return relaunches_;
}

std::vector<int> FakeRecovery::ended_with() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool FakeRecovery::wait_until(const std::function<bool(const FakeRecovery&)>& done,
                              std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  while (true) {
    lock.unlock();
    // Runs unlocked because the condition may call accessors such as questions(), which take the
    // same lock.
    if (done(*this)) return true;
    lock.lock();
    // Woken by a change here, or every few milliseconds for conditions that live elsewhere.
    const auto next = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    // A change made between the check and relocking sends its wake-up too early, and the 5 ms
    // limit covers that. With a 12 ms timeout and no wake-ups the waits end near 5, 10 and 12 ms;
    // only the last equals the deadline and leads to one final check.
    if (changed_.wait_until(lock, next) == std::cv_status::timeout && next == deadline) {
      lock.unlock();
      return done(*this);
    }
  }
}

QuestionAnswer FakeRecovery::ask(std::string_view title, std::string_view message) {
  std::unique_lock lock(mutex_);
  questions_.push_back({std::string(title), std::string(message)});
  changed_.notify_all();
  // Waiting releases the lock, so hold(false) can get in and a test can see the question while it
  // is still unanswered.
  changed_.wait(lock, [this] { return !held_; });
  QuestionAnswer answer = QuestionAnswer::unavailable;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  return answer;
}

Status FakeRecovery::relaunch_after_self() {
  std::lock_guard lock(mutex_);
  // A failed relaunch is neither counted nor announced to waiters.
  if (relaunch_failure_) return std::unexpected(*relaunch_failure_);
  ++relaunches_;
  changed_.notify_all();
  return {};
}

void FakeRecovery::end_process(int status) {
  std::lock_guard lock(mutex_);
  // Returns to the caller, unlike a real exit, so code after this call still runs.
  ended_.push_back(status);
  changed_.notify_all();
}

}  // namespace velmora::platform::fake
