/*
 * Keeps the hidden flag as a one-word JSON text, written through the atomic file helper and read
 * back without exceptions from the parser.
 */
#include "tray_menus/dock_preferences.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"

namespace velmora::tray_menus {

std::string_view dock_toggle_label(bool hidden) { return hidden ? "显示程序坞图标" : "隐藏程序坞图标"; }

std::expected<void, std::string> save_dock_preferences(const std::filesystem::path& path, bool hidden) {
  // A bare file name has no parent folder to create, so it is refused before anything touches the
  // disk.
  if (!path.has_parent_path()) return std::unexpected(std::string("程序坞偏好路径无效"));
  if (auto made = lib::create_private_folders(path.parent_path()); !made) return std::unexpected(made.error());
  return lib::write_text_atomically(path, hidden ? "true" : "false");
}

bool stored_dock_hidden(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  // With exceptions off, broken or empty text gives a discarded value, which the checks below turn
  // into false.
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  return !value.is_discarded() && value.is_boolean() && value.get<bool>();
}

}  // namespace velmora::tray_menus
