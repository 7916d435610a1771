// Starting a helper program (xdg-open, gdbus) without waiting for it: found on PATH, its arguments
// passed as a vector (never through a shell), and reaped by a detached thread so that it never
// lingers as a zombie. Thread-safe.
#pragma once

#include <sys/types.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace velmora::lib {

// Starts `arguments[0]` with the arguments as given; the child, or the errno of the failed start.
std::expected<pid_t, int> spawn_program(const std::vector<std::string>& arguments);

// Waits for the child on a detached thread; `then` hears whether it exited with status 0.
void reap_detached(pid_t child, std::function<void(bool succeeded)> then = {});

}  // namespace velmora::lib
