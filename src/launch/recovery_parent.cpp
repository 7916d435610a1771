#include "launch/recovery_parent.hpp"

#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "launch/launch_flags.hpp"

namespace velmora::launch {

bool parse_u32_decimal(std::string_view text, std::uint32_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

RecoveryParent parse_recovery_parent(std::span<const std::string> arguments, pid_t self_pid) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!has_flag(arguments[i], kRecoveryParentFlag)) continue;
    // Only the first flag counts, whatever follows it.
    std::uint32_t pid = 0;
    if (i + 1 >= arguments.size() || !parse_u32_decimal(arguments[i + 1], pid) || pid == 0 ||
        (self_pid > 0 && pid == static_cast<std::uint32_t>(self_pid))) {
      return {RecoveryParent::Kind::invalid, 0};
    }
    return {RecoveryParent::Kind::wait, pid};
  }
  return {};
}

namespace {

// A zombie has ended although the null signal still reaches it (its parent has not reaped it).
bool is_zombie(std::uint32_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "<pid> (<comm>) <state> ...": comm may hold blanks and parentheses, so take the last ')'.
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

bool recovery_parent_ended(std::uint32_t pid) {
  // A value above the largest pid_t would turn negative in kill() and address a process group
  // (or, for 4294967295, every process); no such process exists, so the wait is over.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
  return is_zombie(pid);
}

bool wait_for_recovery_parent(std::uint32_t pid, std::chrono::milliseconds deadline,
                              std::chrono::milliseconds interval) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (recovery_parent_ended(pid)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace velmora::launch
