// The direct way into the log: rotation and append under the process-wide log lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "diagnostics/log.hpp"
#include "lib/local_time.hpp"
#include "lib/private_folder.hpp"

namespace velmora::diagnostics {
namespace {

namespace fs = std::filesystem;

// Compact, UTF-8 kept as is; an invalid byte sequence becomes U+FFFD instead of throwing, since
// logging must never fail towards its caller.
std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool entry_exists(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// The log folder must be a real folder: a link in its place is not followed, and nothing is logged.
bool ensure_logs_folder(const fs::path& logs) {
  struct stat st{};
  if (::lstat(logs.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return lib::create_private_folders(logs).has_value();
}

std::uintmax_t current_size(const fs::path& file) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return static_cast<std::uintmax_t>(st.st_size);
}

bool rename_if_present(const fs::path& from, const fs::path& to) {
  if (!entry_exists(from)) return true;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The four steps in order; the first that fails ends the rotation and leaves the files as the
// completed steps left them.
bool rotate(const fs::path& logs) {
  const fs::path current = logs / "velmora.log";
  const fs::path first = logs / "velmora.log.1";
  const fs::path second = logs / "velmora.log.2";
  const fs::path third = logs / "velmora.log.3";
  if (entry_exists(third)) {
    std::error_code ec;
    if (!fs::remove(third, ec) || ec) return false;
  }
  if (!rename_if_present(second, third)) return false;
  if (!rename_if_present(first, second)) return false;
  return ::rename(current.c_str(), first.c_str()) == 0;
}

void append(const fs::path& file, std::string_view line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  while (!line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // errors in the middle of a line are ignored
    }
    line.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string assemble(std::string_view at, std::string_view event, std::string_view context_text) {
  // Keys in byte order: "at" < "context" < "event".
  std::string line;
  const std::string at_text = dump(Json(at));
  const std::string event_text = dump(Json(event));
  line.reserve(at_text.size() + context_text.size() + event_text.size() + 28);
  line.append("{\"at\":").append(at_text);
  line.append(",\"context\":").append(context_text);
  line.append(",\"event\":").append(event_text);
  line.push_back('}');
  return line;
}

}  // namespace

std::mutex& log_lock() {
  static std::mutex lock;
  return lock;
}

std::string format_log_line(std::string_view at, std::string_view event, const Json& context) {
  return assemble(at, event, context.is_object() ? dump(context) : std::string("{}"));
}

void write_log_line(const fs::path& data_home, std::string_view event, Json context) {
  // The context does not depend on the time; render it before taking the lock.
  const std::string context_text = context.is_object() ? dump(context) : std::string("{}");
  Json().swap(context);

  std::lock_guard lock(log_lock());
  const fs::path logs = data_home / "logs";
  if (!ensure_logs_folder(logs)) return;
  const fs::path current = logs / "velmora.log";
  if (current_size(current) >= kRotateAtBytes && !rotate(logs)) return;
  std::string line = assemble(lib::rfc3339_local_now(), event, context_text);
  line.push_back('\n');
  append(current, line);
}

}  // namespace velmora::diagnostics
