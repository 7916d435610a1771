// Standard output of the harness: whole lines, one writer at a time (replies come from the
// command thread and the asynchronous pool, events from any thread), flushed per line so a
// driving process sees each line as soon as it is complete. Thread-safe.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace velmora::harness {

class LineWriter {
 public:
  void write(std::string line) {
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    // A reader that went away is not an error of the harness (SIGPIPE is ignored).
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace velmora::harness
