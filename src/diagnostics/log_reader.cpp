/*
 * Reads the tail of the current log file back into structured entries. collect_recent_logs loads
 * the whole file under log_lock(), cuts the last lines out of it as views and parses each one,
 * dropping those that are not records. The parsing and line splitting are free of I/O and work on
 * any text.
 */
#include "diagnostics/log_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "diagnostics/log.hpp"
#include "lib/json_reader.hpp"

namespace velmora::diagnostics {
namespace {

// The whole current log file; nullopt when it cannot be read. A link in its place is not followed,
// as the writer does not follow one either.
std::optional<std::string> read_log_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st{};
  // The size is only a hint to avoid regrowth; the loop below reads until end of file, whatever
  // fstat reported.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the read before any byte arrived, so it is tried again rather than
      // reported as a failure.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

nlohmann::json log_entry_json(const LogEntry& entry) {
  return nlohmann::json{{"at", entry.at}, {"event", entry.event}, {"context", entry.context}};
}

std::optional<LogEntry> parse_log_entry(std::string_view line) {
  auto value = lib::read_json(line);
  if (!value || !value->is_object()) return std::nullopt;
  const auto at = value->find("at");
  const auto event = value->find("event");
  const auto context = value->find("context");
  if (at == value->end() || !at->is_string() || event == value->end() || !event->is_string() ||
      context == value->end() || !context->is_object()) {
    return std::nullopt;
  }
  return LogEntry{at->get<std::string>(), event->get<std::string>(), std::move(*context)};
}

std::vector<std::string_view> last_log_lines(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> lines;
  // Empty text has no lines, while a text of just one line feed has one empty line.
  if (text.empty()) return lines;
  // A final line feed ends the last line; it does not begin an empty one.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::size_t end = text.size();
  while (lines.size() < limit) {
    // Walks backwards: for "a\nb" end is 3, the feed is found at 1 and the line is "b"; then end
    // is 1 and the line is "a". When the text begins with a line feed, end reaches 0; without the
    // check, end - 1 would wrap around and the search would find the same feeds again.
    const std::size_t feed = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const std::size_t begin = feed == std::string_view::npos ? 0 : feed + 1;
    std::string_view line = text.substr(begin, end - begin);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    end = feed;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

std::vector<LogEntry> collect_recent_logs(const std::filesystem::path& data_home, std::size_t limit) {
  std::optional<std::string> text;
  {
    // Held for the read alone; splitting and parsing happen after writers can go on.
    std::lock_guard lock(log_lock());
    text = read_log_file(data_home / "logs" / "velmora.log");
  }
  std::vector<LogEntry> entries;
  if (!text) return entries;
  // The views point into text, so it must stay alive and unchanged until the loop below is done.
  const auto lines = last_log_lines(*text, limit);
  entries.reserve(lines.size());
  for (const std::string_view line : lines) {
    // Skipped lines still count towards the limit: with limit 10 and 3 unparsable lines among the
    // last 10, 7 entries come back.
    if (auto entry = parse_log_entry(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace velmora::diagnostics
