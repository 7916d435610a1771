// Stands in for the main program in the helper's process tests: copied into a folder as `velmora`,
// it starts the helper beside it (or the helper named by its argument) with its own standard input
// and output, and exits with the helper's exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string>

int main(int argc, char** argv) {
  std::string helper;
  if (argc > 1) {
    helper = argv[1];
  } else {
    std::array<char, PATH_MAX> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return 125;
    helper = std::string(self.data(), static_cast<std::size_t>(length));
    helper = helper.substr(0, helper.rfind('/') + 1) + "PemblorCredentials";
  }
  const pid_t child = ::fork();
  if (child < 0) return 125;
  if (child == 0) {
    ::execl(helper.c_str(), helper.c_str(), static_cast<char*>(nullptr));
    ::_exit(126);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
