// A line of calls that take effect in the order they arrived, although they run on a pool. Each
// call joins the line on the thread that receives the calls, before it moves to the pool; it may
// then prepare in parallel with the others (read its arguments, say), waits for its turn, and
// leaves the line when its place is destroyed. A place destroyed without waiting (a call that
// failed early, or a task discarded at shutdown) simply drops out of the line.
//
// Thread-safe; copies of a line share it.
#pragma once

#include <cstdint>
#include <memory>

namespace velmora::commands {

class ArrivalLine {
  struct Shared;

 public:
  class Place {
   public:
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Blocks until every place that joined earlier has left.
    void wait_turn() const;

   private:
    friend class ArrivalLine;
    Place(std::shared_ptr<Shared> line, std::uint64_t number) : line_(std::move(line)), number_(number) {}

    std::shared_ptr<Shared> line_;
    std::uint64_t number_;
  };

  ArrivalLine();

  // A place at the end of the line.
  std::shared_ptr<Place> join() const;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace velmora::commands
