// Spreading pure work over a list on a few threads: the list is cut into equal slices of at least
// `per_thread` items (at most `max_threads` slices, and no more than the machine has cores), the
// first slice runs on the calling thread and the call returns when every slice is done. Should no
// thread be had, the slices without one run on the calling thread.
//
// `work(slice, begin, end)` must only touch what belongs to its slice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::lib {

struct Slices {
  std::size_t count = 1;  // number of slices
  std::size_t size = 0;   // items per slice (the last may hold fewer)
};

inline Slices plan_slices(std::size_t items, std::size_t per_thread, unsigned max_threads) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>({items / per_thread, hardware, max_threads}));
  return {count, (items + count - 1) / count};
}

template <class Work>
void run_slices(std::size_t items, const Slices& slices, Work work) {
  const auto run = [&](std::size_t slice) {
    const std::size_t begin = std::min(items, slice * slices.size);
    work(slice, begin, std::min(items, begin + slices.size));
  };
  std::vector<std::jthread> workers;
  std::size_t started = 1;
  try {
    workers.reserve(slices.count - 1);
    for (; started < slices.count; ++started) workers.emplace_back(run, started);
  } catch (const std::system_error&) {
    for (std::size_t slice = started; slice < slices.count; ++slice) run(slice);
  }
  run(0);
}

}  // namespace velmora::lib
