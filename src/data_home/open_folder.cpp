#include "data_home/open_folder.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOpenFailed = "无法打开目录：";

// Starts `arguments[0]` from PATH with the arguments as given; returns the child or an errno.
std::expected<pid_t, int> spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return std::unexpected(error);
  return child;
}

// Waits for the child on a detached thread so it never lingers as a zombie; `then` gets whether it
// exited with status 0.
void reap_detached(pid_t child, std::function<void(bool succeeded)> then = {}) {
  std::thread([child, then = std::move(then)] {
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const bool succeeded = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (then) then(succeeded);
  }).detach();
}

// Absolute, so the argument can never be read as an option of the helper.
fs::path absolute_or_given(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

}  // namespace

std::string file_uri(const fs::path& absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolute_path.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 0xF]);
    }
  }
  return uri;
}

std::expected<void, std::string> open_in_finder(const fs::path& path) {
  auto child = spawn({"xdg-open", absolute_or_given(path).string()});
  if (!child) return std::unexpected(std::string(kOpenFailed) + std::strerror(child.error()));
  reap_detached(*child);
  return {};
}

std::expected<void, std::string> reveal_in_finder(const fs::path& path) {
  const fs::path item = absolute_or_given(path);
  const fs::path folder = item.has_parent_path() ? item.parent_path() : item;
  // The URI is percent-encoded, so it holds no quote that could end the GVariant string literal.
  auto child = spawn({"gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
                      "--object-path", "/org/freedesktop/FileManager1", "--method",
                      "org.freedesktop.FileManager1.ShowItems", "['" + file_uri(item) + "']", ""});
  if (!child) return open_in_finder(folder);
  reap_detached(*child, [folder](bool succeeded) {
    if (!succeeded) (void)open_in_finder(folder);
  });
  return {};
}

}  // namespace velmora::data_home
