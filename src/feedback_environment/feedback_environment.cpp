/*
 * Builds the small JSON object of system facts for a feedback message. Only the version is read at
 * run time: feedback_environment loads the start of the os-release file and
 * os_version_from_os_release picks the value out line by line. A missing file or an unusable
 * version still gives an answer, with "unknown" in its place; only a wrong window is an error.
 */
#include "feedback_environment/feedback_environment.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmora::feedback_environment {
namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kKey = "VERSION_ID=";
// Larger than any os-release file; a longer one is not one.
constexpr std::streamsize kMaxOsReleaseBytes = 65536;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

std::string_view unquote(std::string_view value) {
  // The length check keeps a lone quote character from matching itself as both opening and closing
  // quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool is_plain_version(std::string_view text) {
  return !text.empty() && text.size() <= kMaxOsVersionBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::string os_version_from_os_release(std::string_view text) {
  std::string_view found;
  bool seen = false;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = trim(text.substr(0, feed));
    text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
    // The last assignment wins, as when the file is sourced by a shell.
    if (line.starts_with(kKey)) {
      // Trimmed outside the quotes first, so that unquote sees them at both ends, then inside:
      // VERSION_ID=" 12.4 " gives 12.4.
      found = trim(unquote(trim(line.substr(kKey.size()))));
      seen = true;
    }
  }
  // Only the last assignment is judged; if it is not a plain version, an earlier good one is not
  // used instead.
  if (!seen || !is_plain_version(found)) return std::string(kUnknown);
  return std::string(found);
}

std::expected<nlohmann::json, std::string> feedback_environment(std::string_view window,
                                                                const std::filesystem::path& os_release) {
  if (window != "main" && window != "settings") return std::unexpected(std::string(kFeedbackWindowText));
  std::string text;
  // When the file cannot be opened, text stays empty and the version comes out as "unknown".
  if (std::ifstream in(os_release, std::ios::binary); in) {
    text.resize(static_cast<std::size_t>(kMaxOsReleaseBytes));
    in.read(text.data(), kMaxOsReleaseBytes);
    // A file shorter than the buffer leaves the stream in a failed state, but gcount still tells
    // how many bytes arrived; the zero padding after them is cut off.
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  return nlohmann::json{{"os", "macos"},
                        {"arch", "x86_64"},
                        {"osVersion", os_version_from_os_release(text)},
                        {"webviewSource", "system-webkit"}};
}

}  // namespace velmora::feedback_environment
