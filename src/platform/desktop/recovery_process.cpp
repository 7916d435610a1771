/*
 * Finds the path of the running executable, then uses it to start either the dialog program beside
 * it or another copy of the program itself. `ask` blocks until the dialog exits and maps its exit
 * status to an answer, with every failure on the way reported as unavailable.
 * `relaunch_after_self` does not wait for its child and does not end this process; that is left to
 * `end_process`.
 */
#include "platform/desktop/recovery_process.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::platform::desktop {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::optional<std::string> proc_self_exe() {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return target.native();
}

// The arguments in this file are separated by null bytes, so reading up to the first one gives
// argv[0].
std::optional<std::string> first_argument() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string argument;
  if (!in || !std::getline(in, argument, '\0') || argument.empty()) return std::nullopt;
  return argument;
}

// Starts `arguments` (the program first) without a shell; the child's id, or the error number.
std::expected<pid_t, int> spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which outlives the call; the cast is needed because
  // posix_spawn takes non-const pointers.
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the program must be a path. It returns the error number
  // itself.
  const int error = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return std::unexpected(error);
  return pid;
}

}  // namespace

std::optional<std::filesystem::path> choose_executable(std::optional<std::string> link_target,
                                                       std::optional<std::string> first) {
  if (link_target && !link_target->empty() && !link_target->ends_with(kDeletedSuffix)) return *link_target;
  if (first && !first->empty()) {
    std::error_code ec;
    // A relative path is resolved against the working directory at this moment, and whether the
    // file exists is not checked.
    auto absolute = std::filesystem::absolute(*first, ec);
    if (!ec) return absolute;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> running_executable() { return choose_executable(proc_self_exe(), first_argument()); }

QuestionAnswer RecoveryProcess::ask(std::string_view title, std::string_view message) {
  auto program = running_executable();
  if (!program) return QuestionAnswer::unavailable;
  // The program beside a replaced executable is looked for beside the path it was started from.
  auto spawned = spawn({(program->parent_path() / kRecoveryPromptProgram).native(), std::string(title),
                        std::string(message)});
  if (!spawned) return QuestionAnswer::unavailable;
  int status = 0;
  while (::waitpid(*spawned, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait while the dialog is still open, so
    // only other errors give up.
    if (errno != EINTR) return QuestionAnswer::unavailable;
  }
  // A dialog ended by a signal has no exit status and gave no answer.
  if (!WIFEXITED(status)) return QuestionAnswer::unavailable;
  switch (WEXITSTATUS(status)) {
    case 0:
      return QuestionAnswer::yes;
    case 1:
      return QuestionAnswer::no;
    default:
      return QuestionAnswer::unavailable;
  }
}

Status RecoveryProcess::relaunch_after_self() {
  auto program = running_executable();
  if (!program) return std::unexpected(std::string("the program's path is unknown"));
  // The new process receives this one's id as the value of the option.
  auto spawned = spawn({program->native(), "--velmora-recovery-parent", std::to_string(::getpid())});
  if (!spawned) return std::unexpected(std::string(std::strerror(spawned.error())));
  return {};
}

// `_exit` skips atexit handlers, static destructors and the flushing of stdio buffers.
void RecoveryProcess::end_process(int status) { ::_exit(status); }

}  // namespace velmora::platform::desktop
