/*
 * Keeps a small JSON file holding a fixed set of keys picked from a larger settings object.
 * Writing filters the settings, compares the result with the file's bytes and replaces the file
 * only on a difference; reading treats a file that is missing, unparsable or not an object as no
 * copy.
 */
#include "startup_preferences/device_copy.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "lib/atomic_file.hpp"
#include "lib/json_reader.hpp"

namespace velmora::startup_preferences {
namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 6> kStartupKeys = {
    "alwaysOnTop", "autoStart", "expandedWidth", "isAutoSideCollapseEnabled", "startHiddenToTray", "width",
};

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Json startup_keys_of(const Json& settings) {
  Json keys = Json::object();
  if (!settings.is_object()) return keys;
  for (std::string_view key : kStartupKeys) {
    if (auto it = settings.find(key); it != settings.end()) keys[std::string(key)] = *it;
  }
  return keys;
}

void remember_startup_settings(const std::filesystem::path& app_data_folder, const Json& settings) {
  // An empty folder would turn the path into a bare file name in the working directory.
  if (app_data_folder.empty()) return;
  const std::string text = startup_keys_of(settings).dump();
  const auto path = app_data_folder / kDeviceCopyName;
  // nlohmann's objects keep their keys sorted, so equal settings give equal text whatever order
  // they came in. A missing file reads as nullopt, which equals no text, and is therefore written.
  if (read_text(path) == text) return;
  (void)lib::write_text_atomically(path, text);
}

std::optional<Json> read_device_copy(const std::filesystem::path& app_data_folder) {
  auto text = read_text(app_data_folder / kDeviceCopyName);
  if (!text) return std::nullopt;
  auto parsed = lib::read_json(*text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace velmora::startup_preferences
