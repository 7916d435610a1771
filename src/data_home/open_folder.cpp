/*
 * Hands a path to a desktop helper program and returns without waiting for it to end. Both ways of
 * showing a path make it absolute first, then spawn the helper and leave the child to be reaped.
 * reveal_in_finder asks for the item itself to be selected and falls back to open_in_finder on its
 * folder, whether the helper cannot start or fails later.
 */
#include "data_home/open_folder.hpp"

#include <cstring>

#include "lib/detached_program.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOpenFailed = "无法打开目录：";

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
  // As unsigned char, bytes from 0x80 up stay positive, so c >> 4 is a valid index into kHex.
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
  auto child = lib::spawn_program({"xdg-open", absolute_or_given(path).string()});
  if (!child) return std::unexpected(std::string(kOpenFailed) + std::strerror(child.error()));
  lib::reap_detached(*child);
  return {};
}

std::expected<void, std::string> reveal_in_finder(const fs::path& path) {
  const fs::path item = absolute_or_given(path);
  const fs::path folder = item.has_parent_path() ? item.parent_path() : item;
  // The URI is percent-encoded, so it holds no quote that could end the GVariant string literal.
  auto child = lib::spawn_program({"gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
                      "--object-path", "/org/freedesktop/FileManager1", "--method",
                      "org.freedesktop.FileManager1.ShowItems", "['" + file_uri(item) + "']", ""});
  if (!child) return open_in_finder(folder);
  // May run after the return below, so the folder is captured by copy and an error of the fallback
  // has no caller to reach.
  lib::reap_detached(*child, [folder](bool succeeded) {
    if (!succeeded) (void)open_in_finder(folder);
  });
  return {};
}

}  // namespace velmora::data_home
