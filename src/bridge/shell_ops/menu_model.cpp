/*
 * Turns the menu descriptions pages send into MenuItem trees, edits those trees and describes them
 * back as Json. read_items parses the nested sequence and lets empty or repeated ids through;
 * insert_items then checks position, depth and ids before it names the unnamed items and moves
 * them in. Lookups stop at the first item with an id, so they rely on the uniqueness insert_items
 * keeps. Nothing here locks, so a change to a menu must not overlap with other calls on it.
 */
#include "bridge/shell_ops/menu_model.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "commands/arguments.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using platform::Accelerator;
using platform::Menu;
using platform::MenuItem;
using platform::MenuItemKind;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string invalid_accelerator_text(std::string_view text) {
  return "无效的快捷键：" + commands::quoted_value(text);
}

// Key names as they are stored (lower case); aliases map onto them.
std::optional<std::string> key_name(std::string_view token) {
  const std::string name = lower(token);
  // A printable ASCII character names itself in lower case, so "H" is stored as "h". The space
  // character is refused and has to be written "space".
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (c > 0x20 && c < 0x7f) return name;
    return std::nullopt;
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kNames{{
      {"space", "space"},       {"tab", "tab"},           {"enter", "enter"},   {"return", "enter"},
      {"esc", "escape"},        {"escape", "escape"},     {"backspace", "backspace"},
      {"delete", "delete"},     {"insert", "insert"},     {"home", "home"},     {"end", "end"},
      {"pageup", "pageup"},     {"pagedown", "pagedown"}, {"up", "up"},         {"down", "down"},
      {"left", "left"},         {"right", "right"},       {"plus", "plus"},
  }};
  for (const auto& [alias, stored] : kNames) {
    if (name == alias) return std::string(stored);
  }
  // Accepts f1 to f24. The length limit leaves stoi at most two digits, so it cannot overflow, and
  // a leading zero is refused: "F5" gives "f5", but "f05" and "f25" fail.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24 && name[1] != '0') return name;
  }
  return std::nullopt;
}

std::string duplicate_id_text(std::string_view id) { return "菜单项 id 重复：" + commands::quoted_value(id); }
std::string position_text(std::size_t position) { return "菜单位置超出范围：" + std::to_string(position); }
constexpr std::string_view kTooDeepText = "子菜单层级过深";

std::expected<MenuItemKind, std::string> read_kind(const Json& item) {
  auto it = item.find("kind");
  if (it == item.end() || it->is_null()) {
    // Without a kind, the mere presence of items decides, even when it is null: such an item is a
    // submenu with no children.
    return item.contains("items") ? MenuItemKind::Submenu : MenuItemKind::Normal;
  }
  static constexpr std::string_view kExpected = "one of `normal`, `check`, `separator`, `submenu`";
  if (!it->is_string()) return std::unexpected(commands::invalid_type(*it, kExpected));
  const auto& kind = it->get_ref<const std::string&>();
  if (kind == "normal") return MenuItemKind::Normal;
  if (kind == "check") return MenuItemKind::Check;
  if (kind == "separator") return MenuItemKind::Separator;
  if (kind == "submenu") return MenuItemKind::Submenu;
  return std::unexpected(commands::invalid_value(*it, kExpected));
}

// An optional member read by a value reader: absent or null leaves `out` as it is.
template <class T>
std::expected<void, std::string> member(const Json& item, std::string_view name,
                                        std::expected<T, std::string> (*reader)(const Json&), T& out) {
  auto it = item.find(name);
  if (it == item.end() || it->is_null()) return {};
  auto value = reader(*it);
  if (!value) return std::unexpected("field `" + std::string(name) + "`: " + value.error());
  out = std::move(*value);
  return {};
}

std::expected<std::vector<MenuItem>, std::string> read_level(const Json& value, const IconLookup& icon,
                                                             std::size_t depth);

// Reads one item and, for a submenu, its children through read_level, which calls back here. The
// first failure at any level ends the whole read. depth is the level of the list holding the item,
// 1 at the top.
std::expected<MenuItem, std::string> read_item(const Json& value, const IconLookup& icon, std::size_t depth) {
  if (!value.is_object()) return std::unexpected(commands::invalid_type(value, "struct MenuItem"));
  MenuItem item;
  auto kind = read_kind(value);
  if (!kind) return std::unexpected(kind.error());
  item.kind = *kind;
  if (auto r = member<std::string>(value, "id", &commands::read::string, item.id); !r) return std::unexpected(r.error());
  // A separator keeps only its id, by which it can still be found and removed; its other fields
  // are ignored, not refused.
  if (item.kind == MenuItemKind::Separator) return item;
  if (auto r = member<std::string>(value, "text", &commands::read::string, item.text); !r) return std::unexpected(r.error());
  if (auto r = member<bool>(value, "enabled", &commands::read::boolean, item.enabled); !r) return std::unexpected(r.error());
  if (item.kind == MenuItemKind::Check) {
    if (auto r = member<bool>(value, "checked", &commands::read::boolean, item.checked); !r) return std::unexpected(r.error());
  }
  std::string accelerator;
  if (auto r = member<std::string>(value, "accelerator", &commands::read::string, accelerator); !r) {
    return std::unexpected(r.error());
  }
  // An empty string counts as no accelerator, like an absent one; parse_accelerator would refuse
  // it.
  if (!accelerator.empty()) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    item.accelerator = std::move(*parsed);
  }
  if (auto it = value.find("icon"); it != value.end() && !it->is_null()) {
    auto image = icon(*it);
    if (!image) return std::unexpected(image.error());
    item.icon = std::move(*image);
  }
  // Children given to an item of another explicit kind are ignored.
  if (item.kind == MenuItemKind::Submenu) {
    if (auto it = value.find("items"); it != value.end() && !it->is_null()) {
      auto children = read_level(*it, icon, depth + 1);
      if (!children) return std::unexpected(children.error());
      item.items = std::move(*children);
    }
  }
  return item;
}

std::expected<std::vector<MenuItem>, std::string> read_level(const Json& value, const IconLookup& icon,
                                                             std::size_t depth) {
  // Tested before any entry is read, so nesting in the page's value cannot drive the recursion
  // past kMaxMenuDepth.
  if (depth > kMaxMenuDepth) return std::unexpected(std::string(kTooDeepText));
  if (!value.is_array()) return std::unexpected(commands::invalid_type(value, "a sequence"));
  std::vector<MenuItem> items;
  items.reserve(value.size());
  for (const auto& entry : value) {
    auto item = read_item(entry, icon, depth);
    if (!item) return std::unexpected(item.error());
    items.push_back(std::move(*item));
  }
  return items;
}

// Visits a parent before its children. The visitor may change an item but must not add to or
// remove from the list being walked, which would invalidate the loop's iterators.
template <class Item, class Visit>
void each_item(std::vector<Item>& items, const Visit& visit) {
  for (auto& item : items) {
    visit(item);
    each_item(item.items, visit);
  }
}

// Counts nested submenus, not lists: plain items alone give 0, an empty submenu 1, a submenu
// inside a submenu 2.
std::size_t depth_of(const std::vector<MenuItem>& items) {
  std::size_t deepest = 0;
  for (const auto& item : items) {
    if (item.kind == MenuItemKind::Submenu) deepest = std::max(deepest, 1 + depth_of(item.items));
  }
  return deepest;
}

// How many submenus enclose the item list of `parent` (0 for the top level).
std::optional<std::size_t> level_of(const std::vector<MenuItem>& items, std::string_view parent, std::size_t level) {
  for (const auto& item : items) {
    // The children of a match lie one level deeper than the match: a parent in the top-level list
    // gives 1, one inside that gives 2.
    if (item.id == parent) return level + 1;
    if (auto found = level_of(item.items, parent, level + 1)) return found;
  }
  return std::nullopt;
}

// `Items` is a (const) item list; the result is as const as it is.
template <class Items>
auto find_in(Items& items, std::string_view id) -> decltype(&items.front()) {
  for (auto& item : items) {
    // An item is compared before its children, the same order as in level_of and remove_in, so all
    // three settle on the same item.
    if (item.id == id) return &item;
    if (auto* found = find_in(item.items, id)) return found;
  }
  return nullptr;
}

bool remove_in(std::vector<MenuItem>& items, std::string_view id) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->id == id) {
      // Erasing a submenu takes everything below it along. The return must follow at once, as the
      // erase invalidates the loop's iterator.
      items.erase(it);
      return true;
    }
    if (remove_in(it->items, id)) return true;
  }
  return false;
}

std::string_view kind_name(MenuItemKind kind) {
  switch (kind) {
    case MenuItemKind::Normal: return "normal";
    case MenuItemKind::Check: return "check";
    case MenuItemKind::Separator: return "separator";
    case MenuItemKind::Submenu: return "submenu";
  }
  return "normal";
}

MenuItem action(std::string id, std::string text, std::optional<std::string_view> accelerator = std::nullopt) {
  MenuItem item;
  item.id = std::move(id);
  item.text = std::move(text);
  // Dereferenced without a test, so the text must be one parse_accelerator accepts, as the
  // literals in default_app_menu are.
  if (accelerator) item.accelerator = *parse_accelerator(*accelerator);
  return item;
}

MenuItem separator(std::string id) {
  MenuItem item;
  item.kind = MenuItemKind::Separator;
  item.id = std::move(id);
  return item;
}

MenuItem submenu(std::string id, std::string text, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = MenuItemKind::Submenu;
  item.id = std::move(id);
  item.text = std::move(text);
  item.items = std::move(items);
  return item;
}

}  // namespace

std::string item_missing_text(std::string_view id) { return "菜单项不存在：" + commands::quoted_value(id); }

// Splits at each plus sign: the last token is the key, those before it are modifiers in any order
// and case. "Alt+Cmd+H" sets alt and control with the key "h", while text keeps the given
// spelling. Empty tokens are refused, so the plus key is written "Cmd+Plus", not "Cmd++".
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  Accelerator out;
  out.text = std::string(text);
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    const auto plus = text.find('+', start);
    tokens.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string modifier = lower(tokens[i]);
    // The command and control spellings set the same flag, so "Cmd+C" and "Ctrl+C" differ
    // afterwards only in text.
    if (modifier == "cmd" || modifier == "command" || modifier == "cmdorctrl" || modifier == "commandorcontrol" ||
        modifier == "ctrl" || modifier == "control") {
      out.control = true;
    } else if (modifier == "alt" || modifier == "option") {
      out.alt = true;
    } else if (modifier == "shift") {
      out.shift = true;
    } else if (modifier == "super" || modifier == "meta") {
      out.super = true;
    } else {
      return std::unexpected(invalid_accelerator_text(text));
    }
  }
  auto key = key_name(tokens.back());
  if (!key) return std::unexpected(invalid_accelerator_text(text));
  out.key = std::move(*key);
  return out;
}

std::expected<std::vector<MenuItem>, std::string> read_items(const Json& value, const IconLookup& icon) {
  return read_level(value, icon, 1);
}

// The pointer leads into the menu's own vectors, so an insertion or removal can leave it dangling;
// look the item up again afterwards.
MenuItem* find_item(Menu& menu, std::string_view id) { return find_in(menu.items, id); }

const MenuItem* find_item(const Menu& menu, std::string_view id) { return find_in(menu.items, id); }

// No parent means the top-level list. A given one must be a submenu, so nothing is added under a
// kind whose children describe_item would not list.
std::expected<std::vector<MenuItem>*, std::string> children_of(Menu& menu, const std::optional<std::string>& parent) {
  if (!parent) return &menu.items;
  MenuItem* item = find_item(menu, *parent);
  if (item == nullptr) return std::unexpected(item_missing_text(*parent));
  if (item->kind != MenuItemKind::Submenu) {
    return std::unexpected("菜单项不是子菜单：" + commands::quoted_value(*parent));
  }
  return &item->items;
}

// All checks come before the first change, so a refused insertion leaves the menu and next_id as
// they were. Without a position the items are appended.
std::expected<void, std::string> insert_items(MenuResource& target, const std::optional<std::string>& parent,
                                              std::optional<std::size_t> position, std::vector<MenuItem> items) {
  auto level = children_of(target.menu, parent);
  if (!level) return std::unexpected(level.error());
  const std::size_t at = position.value_or((*level)->size());
  if (at > (*level)->size()) return std::unexpected(position_text(at));
  const std::size_t enclosing = parent ? *level_of(target.menu.items, *parent, 0) : 0;
  // Matches the limit in read_level: a list inside n submenus is at level n + 1. A top-level
  // parent (1) taking a submenu of plain items (1) gives 2, so kMaxMenuDepth must be at least 3.
  if (enclosing + depth_of(items) >= kMaxMenuDepth) return std::unexpected(std::string(kTooDeepText));

  std::set<std::string, std::less<>> taken;
  each_item(target.menu.items, [&](const MenuItem& item) { taken.insert(item.id); });
  std::string duplicate;
  each_item(items, [&](const MenuItem& item) {
    // One insert catches a clash with the menu as well as one among the new items. Empty ids are
    // passed over because they are replaced below.
    if (!item.id.empty() && !taken.insert(item.id).second && duplicate.empty()) duplicate = item.id;
  });
  if (!duplicate.empty()) return std::unexpected(duplicate_id_text(duplicate));
  each_item(items, [&](MenuItem& item) {
    // Runs once all given ids are in taken, so a generated id cannot clash with a later item's.
    // With next_id at 3 and "item-3" taken, the item becomes "item-4" and next_id ends at 5.
    while (item.id.empty()) {
      std::string id = "item-" + std::to_string(target.next_id++);
      if (taken.insert(id).second) item.id = std::move(id);
    }
  });
  (*level)->insert((*level)->begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
  return {};
}

std::expected<void, std::string> remove_item(Menu& menu, std::string_view id) {
  if (!remove_in(menu.items, id)) return std::unexpected(item_missing_text(id));
  return {};
}

std::expected<void, std::string> remove_at(Menu& menu, const std::optional<std::string>& parent, std::size_t index) {
  auto level = children_of(menu, parent);
  if (!level) return std::unexpected(level.error());
  // The index must name an existing item, so a list of 3 accepts 0 to 2, while insert_items also
  // accepts 3.
  if (index >= (*level)->size()) return std::unexpected(position_text(index));
  (*level)->erase((*level)->begin() + static_cast<std::ptrdiff_t>(index));
  return {};
}

// Lists the fields that apply to the item's kind. The accelerator is given as it was spelled, and
// the icon only as whether there is one.
Json describe_item(const MenuItem& item) {
  Json out{{"id", item.id}, {"kind", kind_name(item.kind)}};
  if (item.kind == MenuItemKind::Separator) return out;
  out["text"] = item.text;
  out["enabled"] = item.enabled;
  if (item.kind == MenuItemKind::Check) out["checked"] = item.checked;
  out["accelerator"] = item.accelerator ? Json(item.accelerator->text) : Json(nullptr);
  out["icon"] = item.icon != nullptr;
  if (item.kind == MenuItemKind::Submenu) out["items"] = describe_items(item.items);
  return out;
}

Json describe_items(const std::vector<MenuItem>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(describe_item(item));
  return out;
}

// Walks the whole tree instead of stopping at the first match and passes over other kinds, so
// false means no check item has the id.
bool set_checked_everywhere(Menu& menu, std::string_view id, bool checked) {
  bool found = false;
  each_item(menu.items, [&](MenuItem& item) {
    if (item.id == id && item.kind == MenuItemKind::Check) {
      item.checked = checked;
      found = true;
    }
  });
  return found;
}

// Builds the tree directly, without the checks of insert_items, so the ids written here must be
// kept distinct by hand.
Menu default_app_menu(std::string_view app_name) {
  const std::string name(app_name);
  Menu menu;
  menu.items.push_back(submenu("app-menu", name,
                               {action("about", "关于 " + name), separator("app-separator-1"),
                                submenu("services", "服务", {}), separator("app-separator-2"),
                                action("hide", "隐藏 " + name, "Cmd+H"), action("hide-others", "隐藏其他", "Alt+Cmd+H"),
                                action("show-all", "全部显示"), separator("app-separator-3"),
                                action("quit", "退出 " + name, "Cmd+Q")}));
  menu.items.push_back(submenu("file-menu", "文件", {action("close-window", "关闭窗口", "Cmd+W")}));
  menu.items.push_back(submenu("edit-menu", "编辑",
                               {action("undo", "撤销", "Cmd+Z"), action("redo", "重做", "Shift+Cmd+Z"),
                                separator("edit-separator-1"), action("cut", "剪切", "Cmd+X"),
                                action("copy", "拷贝", "Cmd+C"), action("paste", "粘贴", "Cmd+V"),
                                action("select-all", "全选", "Cmd+A")}));
  menu.items.push_back(submenu("view-menu", "显示", {action("fullscreen", "进入全屏幕")}));
  menu.items.push_back(submenu("window-menu", "窗口", {action("minimize", "最小化", "Cmd+M"), action("zoom", "缩放")}));
  menu.items.push_back(submenu("help-menu", "帮助", {}));
  return menu;
}

}  // namespace velmora::bridge::shell_ops
