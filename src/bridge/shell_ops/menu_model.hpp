// The menu model behind the menu operations: reading items as pages describe them, finding,
// inserting and removing items by id or position, describing items back, accelerators, and the
// default application menu. Pure functions over `platform::Menu`; no lock, no platform call.
//
// Item ids are unique within one menu (submenus included), so an id names one item. Items given
// without an id get "item-<n>" from the menu's own counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/menus.hpp"

namespace velmora::bridge::shell_ops {

using Json = nlohmann::json;

// Submenus nest at most this deep; deeper descriptions are refused before anything recursive runs.
inline constexpr std::size_t kMaxMenuDepth = 16;

// A menu held by the resource table: its items and the counter for generated ids.
struct MenuResource {
  platform::Menu menu;
  std::uint64_t next_id = 1;
};

std::string item_missing_text(std::string_view id);

// "CmdOrCtrl+Shift+N", "Alt+F4", "Ctrl+Plus": modifiers, then one key; names are case-insensitive.
std::expected<platform::Accelerator, std::string> parse_accelerator(std::string_view text);

// Turns the `icon` value of an item (an image resource id, or null) into the image.
using IconLookup = std::function<std::expected<std::shared_ptr<const platform::Image>, std::string>(const Json&)>;

// Reads a page's item descriptions:
//   {"id"?, "kind"?: "normal" | "check" | "separator" | "submenu", "text"?, "enabled"?, "checked"?,
//    "accelerator"?: text | null, "icon"?: image rid | null, "items"?: [...] (submenus)}
// A missing kind is "submenu" when "items" is given, else "normal". Ids may be left empty here;
// `insert_items` fills them in.
std::expected<std::vector<platform::MenuItem>, std::string> read_items(const Json& value, const IconLookup& icon);

// The item of that id anywhere in the menu, or null.
platform::MenuItem* find_item(platform::Menu& menu, std::string_view id);
const platform::MenuItem* find_item(const platform::Menu& menu, std::string_view id);

// The item list of the menu's top level (no parent) or of the submenu item `parent`.
std::expected<std::vector<platform::MenuItem>*, std::string> children_of(platform::Menu& menu,
                                                                         const std::optional<std::string>& parent);

// Inserts `items` at `position` of the top level or of `parent` (nullopt: at the end). Fails,
// changing nothing, on a position past the end, a duplicate id or too deep a nesting.
std::expected<void, std::string> insert_items(MenuResource& menu, const std::optional<std::string>& parent,
                                              std::optional<std::size_t> position, std::vector<platform::MenuItem> items);

std::expected<void, std::string> remove_item(platform::Menu& menu, std::string_view id);
std::expected<void, std::string> remove_at(platform::Menu& menu, const std::optional<std::string>& parent,
                                           std::size_t index);

// {"id", "kind", "text", "enabled", "checked" (check items), "accelerator" (text or null),
//  "icon" (bool), "items" (submenus)}; a separator is {"id", "kind"}.
Json describe_item(const platform::MenuItem& item);
Json describe_items(const std::vector<platform::MenuItem>& items);

// Sets the state of every check item of that id; true when one was found.
bool set_checked_everywhere(platform::Menu& menu, std::string_view id, bool checked);

// The window shell's default application menu: the application submenu (About, Services, Hide
// at index 4, Hide Others, Show All, Quit), File, Edit, View, Window (Minimize at index 0), Help.
platform::Menu default_app_menu(std::string_view app_name);

}  // namespace velmora::bridge::shell_ops
