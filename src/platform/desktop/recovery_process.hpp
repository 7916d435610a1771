// The real recovery services: the question is asked by the dialog program `velmora-recovery-prompt`
// beside the running executable (its exit status is the answer: 0 yes, 1 no); the relaunch starts
// the running executable again; the end is `_exit`.
//
// Threading: any thread; `ask` waits for the dialog program on the caller's thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/recovery.hpp"

namespace velmora::platform::desktop {

inline constexpr std::string_view kRecoveryPromptProgram = "velmora-recovery-prompt";

// The path of the running executable: the target of /proc/self/exe, or, when that names a file
// replaced since the start (" (deleted)"), the program's first argument. nullopt when neither is
// known.
std::optional<std::filesystem::path> running_executable();
// The same decision over given texts (exposed for tests): the link's target and argv[0].
std::optional<std::filesystem::path> choose_executable(std::optional<std::string> link_target,
                                                       std::optional<std::string> first_argument);

class RecoveryProcess final : public Recovery {
 public:
  QuestionAnswer ask(std::string_view title, std::string_view message) override;
  Status relaunch_after_self() override;
  void end_process(int status) override;
};

}  // namespace velmora::platform::desktop
