// Runs the credential helper once: started with no arguments, the request written to its standard
// input (then closed), its standard output collected, standard error discarded. The wait is
// bounded: a helper still running at the deadline is killed and reaped, and the run fails.
//
// The collected output may hold a secret: the caller clears it (platform::clear_secret).
// Threading: blocks the calling thread for at most about `limit`; any thread may call it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::credential_client {

struct HelperOutcome {
  enum class End { exited, timed_out, failed } end = End::failed;  // failed: not started, or a pipe broke
  int exit_code = -1;                                              // exited only; -1 for a signal
  std::vector<std::uint8_t> output;
};

HelperOutcome run_helper_process(const std::string& program, std::span<const std::uint8_t> input,
                                 std::chrono::milliseconds limit);

}  // namespace velmora::credential_client
