// The development account service as a child process, for C++ tests and benchmarks: started on a
// free loopback port in a temporary state folder, stopped (and the folder removed) on destruction.
// Needs python3 and openssl. One thread; the service's console lines are drained in the background.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace velmora::testing {

class DevServiceProcess {
 public:
  explicit DevServiceProcess(const std::string& script) {
    char folder[] = "/tmp/velmora-devservice-XXXXXX";
    if (!mkdtemp(folder)) return;
    state_ = folder;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execlp("python3", "python3", script.c_str(), "--state", folder, "--port", "0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[1024];
    while (fgets(line, sizeof line, lines)) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (text.starts_with("devservice: CA bundle ")) ca_bundle_ = text.substr(22);
      if (text.starts_with("devservice: ready https://")) {
        host_ = text.substr(26);
        break;
      }
    }
    // One line per request follows; keep reading so the service never blocks on a full pipe.
    std::thread([lines] {
      char rest[1024];
      while (fgets(rest, sizeof rest, lines)) {
      }
      fclose(lines);
    }).detach();
  }

  ~DevServiceProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!state_.empty()) std::filesystem::remove_all(state_, ignored);
  }

  DevServiceProcess(const DevServiceProcess&) = delete;
  DevServiceProcess& operator=(const DevServiceProcess&) = delete;

  bool ready() const { return !host_.empty() && !ca_bundle_.empty(); }
  const std::string& host() const { return host_; }  // "127.0.0.1:<port>"
  const std::string& ca_bundle() const { return ca_bundle_; }
  const std::filesystem::path& state() const { return state_; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path state_;
  std::string host_;
  std::string ca_bundle_;
};

}  // namespace velmora::testing
