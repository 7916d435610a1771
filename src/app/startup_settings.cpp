/*
 * Turns the stored settings object into launch choices without failing on bad data: a missing key,
 * a value of the wrong type or an input that is no object gives the default.
 */
#include "app/startup_settings.hpp"

#include <algorithm>
#include <string_view>

#include "app_state/window_policy.hpp"

namespace velmora::app {
namespace {

using nlohmann::json;

// The result points into `settings`, so it is valid only while that object lives unchanged.
const json* find_key(const json& settings, std::string_view key) {
  if (!settings.is_object()) return nullptr;
  auto it = settings.find(key);
  return it == settings.end() ? nullptr : &*it;
}

bool is_exactly(const json* value, bool expected) {
  return value != nullptr && value->is_boolean() && value->get<bool>() == expected;
}

// The first of `expandedWidth` and `width` that is present decides, even when it is not a number.
double expanded_width(const json& settings) {
  const json* value = find_key(settings, "expandedWidth");
  if (value == nullptr) value = find_key(settings, "width");
  // No second fallback: with `expandedWidth` "wide" and `width` 700 the result is 500, not 700. A
  // stored 200 is raised to 360.
  if (value == nullptr || !value->is_number()) return app_state::kDefaultExpandedWidth;
  return std::max(value->get<double>(), app_state::kMinExpandedWidth);
}

}  // namespace

StartupSettings read_startup_settings(const json& settings) {
  StartupSettings out;
  // The negation keeps the setting on for an absent key, null, 0 or the text "false".
  out.register_autostart = !is_exactly(find_key(settings, "autoStart"), false);
  out.start_hidden_to_tray = is_exactly(find_key(settings, "startHiddenToTray"), true);
  out.auto_collapse = !is_exactly(find_key(settings, "isAutoSideCollapseEnabled"), false);
  out.always_on_top = !is_exactly(find_key(settings, "alwaysOnTop"), false);
  out.expanded_width = expanded_width(settings);
  return out;
}

bool starts_hidden(const StartupSettings& settings, const launch::LaunchFlags& flags, bool forced_reveal) {
  return !forced_reveal && flags.autostart && settings.start_hidden_to_tray;
}

}  // namespace velmora::app
