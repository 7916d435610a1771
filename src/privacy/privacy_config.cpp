/*
 * Converts the privacy lock configuration between its stored JSON text and a plain struct. Parsing
 * copies the managed keys into typed fields and keeps the whole object in `stored`. Serialising
 * starts from a copy of that object and overwrites the managed keys, so a key this code does not
 * know survives the round trip.
 */
#include "privacy/privacy_config.hpp"

#include "lib/json_reader.hpp"

namespace velmora::privacy {
namespace {

using Ordered = nlohmann::ordered_json;

// Items that are not text are dropped and duplicates merge, so ["b","a","b",7] is read as a, b and
// later written back as ["a","b"].
std::set<std::string> string_set(const Ordered& object, const char* key) {
  std::set<std::string> out;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return out;
  for (const auto& item : *found) {
    if (item.is_string()) out.insert(item.get<std::string>());
  }
  return out;
}

Ordered array_of(const std::set<std::string>& values) {
  // Starting from an explicit array makes an empty set come out as [] and not as null.
  Ordered out = Ordered::array();
  for (const auto& value : values) out.push_back(value);
  return out;
}

}  // namespace

std::expected<PrivacyLockConfig, std::string> parse_privacy_lock_config(const std::optional<std::string>& text) {
  PrivacyLockConfig config;
  if (!text) return config;
  auto read = lib::read_ordered_json(*text);
  if (!read) return std::unexpected(std::move(read.error()));
  Ordered object = std::move(*read);
  if (!object.is_object()) return std::unexpected(std::string("privacy-lock-v1 is not an object"));
  if (const auto found = object.find("allNotes"); found != object.end() && found->is_boolean()) {
    config.all_notes = found->get<bool>();
  }
  config.protected_notes = string_set(object, "protected");
  config.protected_groups = string_set(object, "protectedGroups");
  config.timeline_notes = string_set(object, "timelineNotes");
  if (const auto found = object.find("inheritedGroups"); found != object.end() && found->is_object()) {
    for (const auto& [note, group] : found->items()) {
      if (group.is_string()) config.inherited_groups[note] = group.get<std::string>();
    }
  }
  if (const auto found = object.find("legacyNotes"); found != object.end() && found->is_object()) {
    // Only whether entries exist is recorded; the entries themselves stay in `stored` and are
    // written back from there.
    config.has_legacy_notes = !found->empty();
  }
  config.stored = std::move(object);
  return config;
}

std::string serialize_privacy_lock_config(const PrivacyLockConfig& config) {
  Ordered object = config.stored.is_object() ? config.stored : Ordered::object();
  object["allNotes"] = config.all_notes;
  object["protected"] = array_of(config.protected_notes);
  object["protectedGroups"] = array_of(config.protected_groups);
  // Rebuilt from the map alone, so an entry whose group was not text is gone after a save.
  Ordered inherited = Ordered::object();
  for (const auto& [note, group] : config.inherited_groups) inherited[note] = group;
  object["inheritedGroups"] = std::move(inherited);
  object["timelineNotes"] = array_of(config.timeline_notes);
  // With the replace handler, invalid UTF-8 in a value becomes U+FFFD; the default handler would
  // throw here.
  return object.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

}  // namespace velmora::privacy
