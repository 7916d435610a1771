/*
 * Numbers calls as they join and admits the one whose number equals `front`. Waiters sleep on
 * `moved`, and destroying a place is what advances `front`. One mutex guards all of it.
 */
#include "commands/arrival_line.hpp"

#include <condition_variable>
#include <mutex>
#include <set>

namespace velmora::commands {

struct ArrivalLine::Shared {
  std::mutex mutex;
  std::condition_variable moved;
  std::uint64_t next_number = 0;
  // The earliest place still in the line; places that left ahead of it wait in `left`.
  std::uint64_t front = 0;
  std::set<std::uint64_t> left;
};

ArrivalLine::ArrivalLine() : shared_(std::make_shared<Shared>()) {}

std::shared_ptr<ArrivalLine::Place> ArrivalLine::join() const {
  std::lock_guard lock(shared_->mutex);
  return std::shared_ptr<Place>(new Place(shared_, shared_->next_number++));
}

ArrivalLine::Place::~Place() {
  {
    std::lock_guard lock(line_->mutex);
    if (number_ != line_->front) {
      line_->left.insert(number_);
      return;
    }
    // If 1 and 2 left early, 0 leaving moves `front` to 3.
    ++line_->front;
    while (line_->left.erase(line_->front) != 0) ++line_->front;
  }
  // Each waiter wants a different number, so waking just one could miss it.
  line_->moved.notify_all();
}

void ArrivalLine::Place::wait_turn() const {
  std::unique_lock lock(line_->mutex);
  line_->moved.wait(lock, [this] { return line_->front == number_; });
}

}  // namespace velmora::commands
