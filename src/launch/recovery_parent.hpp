// The recovery wait: a relaunch after a hang names the process it replaces with
// `--velmora-recovery-parent <pid>`, and the new process waits until that one has ended before it
// does anything else (no window, no log). Blocking; runs on the main thread before anything exists.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace velmora::launch {

struct RecoveryParent {
  enum class Kind {
    absent,   // no recovery flag: start normally
    invalid,  // flag present but its value is unusable: give up at once
    wait,     // wait for `pid` to end
  };
  Kind kind = Kind::absent;
  std::uint32_t pid = 0;
};

// Strict unsigned 32-bit decimal: digits only after an optional leading '+', at most 4294967295.
bool parse_u32_decimal(std::string_view text, std::uint32_t& out);

// Reads the first `--velmora-recovery-parent` and the argument after it. The value must exist,
// parse with parse_u32_decimal, and be neither 0 nor `self_pid`.
RecoveryParent parse_recovery_parent(std::span<const std::string> arguments, pid_t self_pid);

// True when the process has ended: the null signal fails (gone, or not ours to signal), it is a
// zombie, or the id is beyond what a process id can be.
bool recovery_parent_ended(std::uint32_t pid);

inline constexpr std::chrono::milliseconds kRecoveryDeadline{20000};
inline constexpr std::chrono::milliseconds kRecoveryPollInterval{50};

// Polls until the process has ended (true) or the deadline passed with it still running (false).
bool wait_for_recovery_parent(std::uint32_t pid, std::chrono::milliseconds deadline = kRecoveryDeadline,
                              std::chrono::milliseconds interval = kRecoveryPollInterval);

}  // namespace velmora::launch
