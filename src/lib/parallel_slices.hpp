// Spreading pure work over a list on a few threads: the list is cut into slices of a few dozen
// items, and the calling thread and up to `max_threads - 1` others (at least `per_thread` items
// each, no more threads than the machine has cores) take the next slice until none is left; the
// call returns when every slice is done. A thread that gets no processor on a busy machine holds up
// at most the slice it took: the others, the calling thread among them, take the rest. Should no
// thread be had, the calling thread does all slices.
//
// `work(slice, begin, end)` must only touch what belongs to its slice; slices are numbered in list
// order, and each runs once, on any of the threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::lib {

struct Slices {
  std::size_t count = 1;  // number of slices
  std::size_t size = 0;   // items per slice (the last may hold fewer)
  unsigned threads = 1;   // threads taking slices, the calling thread among them
};

// Slices a sixteenth of a thread's share long: small enough to balance a busy machine, large
// enough that taking one costs nothing beside its work.
inline Slices plan_slices(std::size_t items, std::size_t per_thread, unsigned max_threads) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const auto threads = static_cast<unsigned>(
      std::max<std::size_t>(1, std::min<std::size_t>({items / std::max<std::size_t>(1, per_thread), hardware, max_threads})));
  if (threads == 1) return {1, items, 1};
  const std::size_t size = std::max<std::size_t>(1, per_thread / 16);
  return {(items + size - 1) / size, size, threads};
}

template <class Work>
void run_slices(std::size_t items, const Slices& slices, Work work) {
  std::atomic<std::size_t> next{0};
  const auto take_slices = [&] {
    for (std::size_t slice; (slice = next.fetch_add(1, std::memory_order_relaxed)) < slices.count;) {
      const std::size_t begin = std::min(items, slice * slices.size);
      work(slice, begin, std::min(items, begin + slices.size));
    }
  };
  std::vector<std::jthread> helpers;
  try {
    helpers.reserve(slices.threads - 1);
    for (unsigned t = 1; t < slices.threads; ++t) helpers.emplace_back(take_slices);
  } catch (const std::system_error&) {
    // Fewer helpers: the slices they would have taken go to the others.
  }
  take_slices();
}

}  // namespace velmora::lib
