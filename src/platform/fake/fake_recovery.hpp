// Recovery services played by the test: questions are recorded and answered from a queue (no
// queued answer: unavailable), optionally held until the test lets them go; relaunches and process
// ends are only counted, the process goes on.
//
// Threading: any thread (one lock; `ask` waits outside the caller's locks).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/recovery.hpp"

namespace velmora::platform::fake {

class FakeRecovery final : public Recovery {
 public:
  struct Question {
    std::string title;
    std::string message;
  };

  void answer(QuestionAnswer answer);
  // While held, `ask` waits (after recording its question) until `release`.
  void hold(bool held);
  void fail_relaunch(std::optional<std::string> text);

  std::vector<Question> questions() const;
  int relaunches() const;
  std::vector<int> ended_with() const;
  // Waits until `done` holds (checked after every change here and every few milliseconds);
  // false after `timeout`.
  bool wait_until(const std::function<bool(const FakeRecovery&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  QuestionAnswer ask(std::string_view title, std::string_view message) override;
  Status relaunch_after_self() override;
  void end_process(int status) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<QuestionAnswer> answers_;
  bool held_ = false;
  std::optional<std::string> relaunch_failure_;
  std::vector<Question> questions_;
  int relaunches_ = 0;
  std::vector<int> ended_;
};

}  // namespace velmora::platform::fake
