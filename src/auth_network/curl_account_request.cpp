/*
 * Runs curl as a child process for one request and turns its exit code and output into an answer
 * or a code. The order in curl_account_request matters: it checks the input, makes two pipes,
 * spawns curl, closes the child's pipe ends, writes the body, closes that pipe too, reads the
 * output to its end and only then collects the exit code. Fd objects own the pipe ends, so an
 * early return closes them. Once curl is running, a failed write or read kills and reaps it before
 * returning.
 */
#include "auth_network/curl_account_request.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "auth_network/request_rules.hpp"
#include "service_client/answer_text.hpp"
#include "service_client/service_settings.hpp"

extern char** environ;

namespace velmora::auth_network {
namespace {

using service_client::NetworkErrorCode;

std::string code_text(NetworkErrorCode code) { return std::string(service_client::network_error_code_text(code)); }

// The lossy conversion changes only invalid sequences, so text equal to its own conversion was
// valid.
bool is_utf8(std::string_view text) { return service_client::lossy_utf8(text) == text; }

// Sole owner of a descriptor, with -1 meaning none. A move leaves -1 behind, so the number is
// closed once and cannot hit a descriptor opened later under the same number.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~Fd() { reset(); }
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

std::optional<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec keeps the original ends out of curl. Otherwise curl would hold a write end of
  // its own standard input and never see it end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// Writes all of `bytes`; a curl that went away early gives EPIPE, never a SIGPIPE for the program.
bool write_all(int fd, std::string_view bytes) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // Blocks the signal for this thread only; a broken pipe raises SIGPIPE in the writing thread,
  // where it then stays pending.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  bool ok = true;
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // Must run before the old mask returns, as unblocking would deliver the pending signal. The zero
  // time-out avoids waiting when the write failed for another reason.
  if (!ok) {
    const timespec none{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &none);  // drop the pending SIGPIPE of this thread
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// Reads to the end or to `limit` bytes; false on a read error.
bool read_up_to(int fd, std::size_t limit, std::string& out) {
  char chunk[16384];
  while (out.size() < limit) {
    // The minimum keeps `out` from passing the limit: with 262160, after 262144 bytes the next
    // read asks for 16.
    const auto got = ::read(fd, chunk, std::min(sizeof chunk, limit - out.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Nothing when the wait itself fails. A child ended by a signal gives 1, which curl_exit_code
// turns into network_error.
std::optional<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}

// The wait after the kill reaps the child, which would otherwise stay as a zombie.
void kill_and_wait(pid_t pid) {
  ::kill(pid, SIGKILL);
  wait_for(pid);
}

}  // namespace

std::vector<std::string> curl_arguments(std::string_view base_url, std::string_view path) {
  // --disable has to come first for curl to skip its config file. The body goes through standard
  // input, so it does not show in the process list, and --write-out appends the line that
  // parse_curl_output splits off.
  return {"--disable",      "--silent",       "--proto",         "=https",
          "--connect-timeout", "10",          "--max-time",      "25",
          "--max-redirs",   "0",              "--max-filesize",  "262144",
          "--request",      "POST",           "--header",        "Content-Type: application/json",
          "--header",       "Accept: application/json", "--data-binary", "@-",
          "--write-out",    "\n%{http_code}", std::string(base_url) + std::string(path)};
}

// HTTP error statuses do not come through here: without --fail curl exits 0 for them, and the
// status travels in the output.
NetworkErrorCode curl_exit_code(int exit_code) {
  switch (exit_code) {
    case 35:
    case 51:
    case 58:
    case 60: return NetworkErrorCode::tls_error;
    case 28: return NetworkErrorCode::timeout;
    case 63: return NetworkErrorCode::response_too_large;
    case 5: return NetworkErrorCode::proxy_error;
    case 6: return NetworkErrorCode::dns_error;
    case 7: return NetworkErrorCode::connect_error;
    default: return NetworkErrorCode::network_error;
  }
}

std::expected<CurlOutput, NetworkErrorCode> parse_curl_output(std::string_view output) {
  const auto invalid = std::unexpected(NetworkErrorCode::invalid_response);
  if (!is_utf8(output)) return invalid;
  // The body may hold line breaks of its own, so only the last one separates the status:
  // "{\n}\n200" gives the body "{\n}" and 200.
  const auto newline = output.rfind('\n');
  if (newline == std::string_view::npos) return invalid;
  const auto digits = output.substr(newline + 1);
  int status = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
  // from_chars stops at the first non-digit, so the check of `end` is what refuses "200x". The
  // range refuses "000", which curl prints when it got no status.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || status < 100 || status > 599) {
    return invalid;
  }
  return CurlOutput{status, std::string(output.substr(0, newline))};
}

std::vector<std::string> curl_environment(char** current, std::string_view ca_bundle) {
  constexpr std::string_view kName = "CURL_CA_BUNDLE=";
  std::vector<std::string> entries;
  for (char** entry = current; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    // Drops an inherited entry so that the name is not listed twice with different values; with an
    // empty `ca_bundle` the inherited one stays.
    if (!ca_bundle.empty() && text.starts_with(kName)) continue;
    entries.emplace_back(text);
  }
  if (!ca_bundle.empty()) entries.push_back(std::string(kName) + std::string(ca_bundle));
  return entries;
}

// Failures come back as the code's text. `tag` is not examined, only handed back with the answer.
std::expected<CurlAnswer, std::string> curl_account_request(const CurlRoad& road, std::string_view path,
                                                            std::string_view body, std::string tag) {
  if (!is_account_verification_path(path) || body.size() > kMaxRequestBodyBytes) {
    return std::unexpected(code_text(NetworkErrorCode::invalid_request));
  }
  auto input = make_pipe();
  auto output = make_pipe();
  if (!input || !output) return std::unexpected(code_text(NetworkErrorCode::client_error));

  std::vector<std::string> arguments = curl_arguments(road.base_url, path);
  arguments.insert(arguments.begin(), road.program);
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, so that vector must not change from here
  // until the spawn; the program name is inserted before for this reason.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  auto environment = curl_environment(environ, road.ca_bundle);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lack the close-on-exec flag, so they alone survive into curl.
  posix_spawn_file_actions_adddup2(&actions, input->read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output->write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, road.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(code_text(NetworkErrorCode::client_error));
  // The parent must drop its copy of the output's write end, or reading would never reach the end;
  // without the input's read end, writing to a curl that has exited fails instead of blocking.
  input->read.reset();
  output->write.reset();

  if (!write_all(input->write.get(), body)) {
    kill_and_wait(pid);
    return std::unexpected(code_text(NetworkErrorCode::network_error));
  }
  // Ends curl's input; with "@-" curl reads up to that end before it sends the request.
  input->write.reset();

  std::string text;
  // 262148 is the 262144-byte body limit plus 4 bytes for the line break and three digits. The
  // read limit lies 12 bytes higher, so a longer output is noticed without being read whole.
  if (!read_up_to(output->read.get(), kCurlOutputReadLimit, text) || text.size() > kCurlOutputAccepted) {
    // Curl may still be blocked on a full pipe, so waiting without the kill could hang.
    kill_and_wait(pid);
    return std::unexpected(code_text(NetworkErrorCode::response_too_large));
  }
  const auto exit_code = wait_for(pid);
  if (!exit_code) return std::unexpected(code_text(NetworkErrorCode::network_error));
  // Checked before parsing, because a failed transfer can leave partial output.
  if (*exit_code != 0) return std::unexpected(code_text(curl_exit_code(*exit_code)));
  auto parsed = parse_curl_output(text);
  if (!parsed) return std::unexpected(code_text(parsed.error()));
  return CurlAnswer{parsed->status, std::move(parsed->body), std::move(tag)};
}

std::expected<CurlAnswer, std::string> curl_account_request_task(std::string_view path, std::string_view body,
                                                                 std::string tag) {
  const auto& settings = service_client::service_settings();
  return curl_account_request({std::string(kCurlProgram), service_client::service_base_url(settings),
                               settings.ca_bundle},
                              path, body, std::move(tag));
}

}  // namespace velmora::auth_network
