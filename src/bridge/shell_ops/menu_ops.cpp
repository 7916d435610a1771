// Menu operations: menus are resources of the table (see resource_table.hpp); their items are
// addressed by id, positions by index in the top level or in the submenu named by `parent`.
// Every change is handed on at once to the tray icons, windows and application showing the menu.
#include <optional>
#include <string>
#include <utility>

#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/menu_model.hpp"
#include "bridge/shell_ops/resource_table.hpp"
#include "commands/arguments.hpp"
#include "manifest/manifest.hpp"
#include "platform/menus.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using platform::MenuItem;
using platform::MenuItemKind;

// Registers the commands with which pages build, edit, query and show menus. Edits go through
// `change_menu`, which runs them on the held menu and then republishes it; reads go through
// `query_menu`, which publishes nothing. Items, icons and accelerators are read before the menu is
// entered, so bad input fails with the menu as it was. Showing and installing work on a copy taken
// from the table, and an installation is recorded there only after the desktop accepted it.
const auto kRid = arg::U32{"rid"};
const auto kId = arg::String{"id"};
const auto kParent = arg::Optional{arg::String{"parent"}};

// Wraps `read_items` so that its errors name the command and the `items` argument. Callers run it
// before `change_menu`, which keeps the icon look-ups in the table out of the `with` call that
// holds the menu.
std::expected<std::vector<MenuItem>, std::string> items_argument(std::string_view command, ResourceTable& table,
                                                                 const Json& value) {
  // The lambda borrows `table` by reference; that is enough because it is used only while
  // `read_items` runs.
  auto items = read_items(value, [&table](const Json& rid) { return image_of(table, rid); });
  if (!items) return std::unexpected(commands::invalid_args(command, "items", items.error()));
  return items;
}

// Runs `change` on the menu, then shows the result wherever the menu is shown.
template <class Change>
VoidResult change_menu(const AppHandle& app, ResourceId rid, Change change) {
  auto table = resource_table(app);
  if (!table) return std::unexpected(table.error());
  // A failed change returns here, before anything is republished. `change` must therefore leave
  // the menu untouched when it fails, or the table and what is on screen would differ.
  auto changed = (*table)->with<MenuResource>(rid, change);
  if (!changed) return changed;
  // Runs after `with` has returned, on the menu as it now stands in the table. An error from here
  // reaches the page although the change itself has been made.
  return republish_menu(app, **table, rid);
}

// The counterpart of `change_menu` for reads. The query gets a mutable `MenuResource&`, but it
// must not alter it: nothing is republished afterwards.
template <class Query>
Result query_menu(const AppHandle& app, ResourceId rid, Query query) {
  auto table = resource_table(app);
  if (!table) return std::unexpected(table.error());
  return (*table)->with<MenuResource>(rid, query);
}

// An item that must exist; `use` receives it.
template <class Use>
auto on_item(MenuResource& menu, const std::string& id, Use use) -> std::invoke_result_t<Use, MenuItem&> {
  // The pointer leads into the menu's own item lists, so the item may be used only inside `use`,
  // which runs within the caller's `with`. The return type is that of `use`, which lets getters
  // (`Result`) and setters (`VoidResult`) share this; it must be able to hold a text error.
  MenuItem* item = find_item(menu.menu, id);
  if (item == nullptr) return std::unexpected(item_missing_text(id));
  return use(*item);
}

// Returns the menu by value so that the caller can hand it to the desktop after `with` has ended,
// with no reference into the table.
std::expected<platform::Menu, std::string> menu_copy(ResourceTable& table, ResourceId rid) {
  return table.with<MenuResource>(rid, [](MenuResource& held) -> std::expected<platform::Menu, std::string> {
    return held.menu;
  });
}

// What showing or installing the menu `rid` needs: the desktop's menus, the table that holds the
// menu (to record where it is installed), and a copy of the menu as it is now.
struct MenuToShow {
  // Borrowed, not owned.
  platform::Menus* menus;
  std::shared_ptr<ResourceTable> resources;
  // A snapshot: edits made after it was taken do not appear in it. They reach an installed menu
  // through `republish_menu`.
  platform::Menu menu;
};

// Collects everything that can fail before the desktop is touched. The desktop's menus are asked
// for first, so without them no menu is looked up or copied.
std::expected<MenuToShow, std::string> menu_to_show(const AppHandle& app, ResourceId rid) {
  auto menus = menus_of(app);
  if (!menus) return std::unexpected(menus.error());
  auto resources = resource_table(app);
  if (!resources) return std::unexpected(resources.error());
  auto menu = menu_copy(**resources, rid);
  if (!menu) return std::unexpected(menu.error());
  return MenuToShow{*menus, std::move(*resources), std::move(*menu)};
}

std::string not_check_text(std::string_view id) { return "菜单项不是勾选项：" + commands::quoted_value(id); }

// append, prepend and insert: items read first (icons come from the table), then inserted.
void add_insertion(commands::CommandTable& table, std::string name, bool at_start) {
  // `name` is passed by copy, not moved, because the lambda captures it as well. The order in
  // which arguments are evaluated is unspecified, so a move could leave the captured name empty,
  // and errors would then name no command.
  table.add(
      name, Run::Sync,
      [name, at_start](ResourceId rid, Json value, std::optional<std::string> parent, AppHandle app) -> VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // Reading comes before `change_menu`, so a bad item description neither alters nor
        // republishes the menu.
        auto items = items_argument(name, **resources, value);
        if (!items) return std::unexpected(items.error());
        return change_menu(app, rid, [&](MenuResource& menu) {
          // Position 0 puts the items in front; no position means the end. The items are moved
          // out, so this change can run only once.
          return insert_items(menu, parent, at_start ? std::optional<std::size_t>(0) : std::nullopt, std::move(*items));
        });
      },
      kRid, arg::Any{"items"}, kParent, arg::App{});
}

// `key` names the argument for the life of the table: a literal.
void add_flag(commands::CommandTable& table, std::string getter, std::string setter, std::string_view key,
              bool MenuItem::*flag, bool check_only) {
  // One getter and setter pair for a boolean member of `MenuItem`. The pointer to member is
  // captured by value and picks the field at call time, so `enabled` and `checked` share this
  // code.
  table.add(
      std::move(getter), Run::Sync,
      [flag, check_only](ResourceId rid, std::string id, AppHandle app) -> Result {
        return query_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [&](MenuItem& item) -> Result {
            // With `check_only`, asking a normal item, a separator or a submenu is an error rather
            // than `false`, so a page can tell "unchecked" from "cannot be checked".
            if (check_only && item.kind != MenuItemKind::Check) return std::unexpected(not_check_text(id));
            return Json(item.*flag);
          });
        });
      },
      kRid, kId, arg::App{});
  // The setter goes through `change_menu`, so the menu is republished even when the new value
  // equals the old one.
  table.add(
      std::move(setter), Run::Sync,
      [flag, check_only](ResourceId rid, std::string id, bool value, AppHandle app) -> VoidResult {
        return change_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [&](MenuItem& item) -> VoidResult {
            // Tested before the write, so a refused call leaves the flag alone and publishes
            // nothing.
            if (check_only && item.kind != MenuItemKind::Check) return std::unexpected(not_check_text(id));
            item.*flag = value;
            return {};
          });
        });
      },
      kRid, kId, arg::Boolean{key}, arg::App{});
}

// Both fields must be present before either is converted: {"x": 10} gives "missing field `y`", and
// {"x": 10, "y": 20} gives the point (10, 20). Other fields are ignored.
std::expected<platform::Point, std::string> read_position(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Position"));
  auto x = v.find("x");
  auto y = v.find("y");
  if (x == v.end()) return std::unexpected(std::string("missing field `x`"));
  if (y == v.end()) return std::unexpected(std::string("missing field `y`"));
  auto px = read::number(*x);
  if (!px) return std::unexpected(px.error());
  auto py = read::number(*y);
  if (!py) return std::unexpected(py.error());
  return platform::Point{*px, *py};
}

// set_as_windows_menu, set_as_help_menu: a submenu of the menu takes that role. Linux has no
// global menu bar to give it a meaning; the role is kept.
void add_submenu_role(commands::CommandTable& table, std::string name, std::string role) {
  // `name` can be moved here because the lambda captures only `role`.
  table.add(
      std::move(name), Run::Sync,
      [role](ResourceId rid, std::string id, AppHandle app) -> VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // Uses `with` directly instead of `change_menu`: the menu is only examined, so there is
        // nothing to republish.
        auto found = (*resources)->with<MenuResource>(rid, [&](MenuResource& menu) -> VoidResult {
          // Called for its check alone; the list it finds is dropped. `id` always fills the
          // optional parent, so this can never fall back to the top level, and an id that does not
          // name a submenu fails.
          auto children = children_of(menu.menu, id);
          if (!children) return std::unexpected(children.error());
          return {};
        });
        // Must come before the role is recorded, otherwise a role could point at an item that is
        // not a submenu. The record keeps `rid` and `id`, not a pointer, since edits can move
        // items in memory.
        if (!found) return found;
        (*resources)->set_submenu_role(role, rid, id);
        return {};
      },
      kRid, kId, arg::App{});
}

}  // namespace

// In these registrations the descriptors after the handler match its parameters one by one and in
// order. A parameter added, removed or moved in a handler needs the same change in the descriptor
// list.
void add_menu_operations(commands::CommandTable& table) {
  table.add(
      "plugin:menu|new", Run::Sync,
      [](std::optional<Json> value, AppHandle app) -> Result {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // Built as a local and added to the table last, so a failure in the items leaves no
        // half-filled menu behind.
        MenuResource menu;
        if (value) {
          auto items = items_argument("plugin:menu|new", **resources, *value);
          if (!items) return std::unexpected(items.error());
          // Goes through `insert_items` even though the menu is empty, because that is where
          // missing ids are filled in and duplicates and deep nesting refused. No republish
          // follows: nothing can be showing a menu that has no resource id yet.
          if (auto added = insert_items(menu, std::nullopt, std::nullopt, std::move(*items)); !added) {
            return std::unexpected(added.error());
          }
        }
        // The page receives the resource id and passes it as `rid` to the other operations.
        return Json((*resources)->add(std::move(menu)));
      },
      arg::Optional{arg::Any{"items"}}, arg::App{});

  table.add(
      "plugin:menu|create_default", Run::Sync,
      [](AppHandle app) -> Result {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        MenuResource menu;
        // Assigned directly, not through `insert_items`, so the counter for generated ids stays at
        // its start.
        menu.menu = default_app_menu(manifest::kProductName);
        return Json((*resources)->add(std::move(menu)));
      },
      arg::App{});

  add_insertion(table, "plugin:menu|append", false);
  add_insertion(table, "plugin:menu|prepend", true);

  table.add(
      "plugin:menu|insert", Run::Sync,
      [](ResourceId rid, Json value, std::uint32_t position, std::optional<std::string> parent,
         AppHandle app) -> VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        auto items = items_argument("plugin:menu|insert", **resources, value);
        if (!items) return std::unexpected(items.error());
        return change_menu(app, rid, [&](MenuResource& menu) {
          // In a list of three items, position 3 is the end and is accepted; 4 is past it and
          // fails with nothing changed.
          return insert_items(menu, parent, position, std::move(*items));
        });
      },
      kRid, arg::Any{"items"}, arg::U32{"position"}, kParent, arg::App{});

  table.add(
      "plugin:menu|remove", Run::Sync,
      [](ResourceId rid, std::string id, AppHandle app) -> VoidResult {
        return change_menu(app, rid, [&](MenuResource& menu) { return remove_item(menu.menu, id); });
      },
      kRid, kId, arg::App{});

  table.add(
      "plugin:menu|remove_at", Run::Sync,
      [](ResourceId rid, std::uint32_t position, std::optional<std::string> parent, AppHandle app) -> VoidResult {
        // `position` counts within the one list that `parent` selects, not through nested
        // submenus.
        return change_menu(app, rid, [&](MenuResource& menu) { return remove_at(menu.menu, parent, position); });
      },
      kRid, arg::U32{"position"}, kParent, arg::App{});

  table.add(
      "plugin:menu|items", Run::Sync,
      [](ResourceId rid, std::optional<std::string> parent, AppHandle app) -> Result {
        return query_menu(app, rid, [&](MenuResource& menu) -> Result {
          auto children = children_of(menu.menu, parent);
          if (!children) return std::unexpected(children.error());
          // The description is built while the menu is still held, since `children` points into
          // it; only the finished JSON leaves the query.
          return describe_items(**children);
        });
      },
      kRid, kParent, arg::App{});

  // A look-up: null when the menu has no item of that id.
  table.add(
      "plugin:menu|get", Run::Sync,
      [](ResourceId rid, std::string id, AppHandle app) -> Result {
        return query_menu(app, rid, [&](MenuResource& menu) -> Result {
          // Uses `find_item` rather than `on_item`, which would turn a missing id into an error.
          const MenuItem* item = find_item(menu.menu, id);
          return item == nullptr ? Json(nullptr) : describe_item(*item);
        });
      },
      kRid, kId, arg::App{});

  table.add(
      "plugin:menu|text", Run::Sync,
      [](ResourceId rid, std::string id, AppHandle app) -> Result {
        return query_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [](MenuItem& item) -> Result { return Json(item.text); });
        });
      },
      kRid, kId, arg::App{});

  table.add(
      "plugin:menu|set_text", Run::Sync,
      [](ResourceId rid, std::string id, std::string text, AppHandle app) -> VoidResult {
        return change_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [&](MenuItem& item) -> VoidResult {
            item.text = std::move(text);
            return {};
          });
        });
      },
      kRid, kId, arg::String{"text"}, arg::App{});

  // Enabling applies to every kind of item; the checked state below only to check items.
  add_flag(table, "plugin:menu|is_enabled", "plugin:menu|set_enabled", "enabled", &MenuItem::enabled, false);
  add_flag(table, "plugin:menu|is_checked", "plugin:menu|set_checked", "checked", &MenuItem::checked, true);

  table.add(
      "plugin:menu|set_accelerator", Run::Sync,
      [](ResourceId rid, std::string id, std::optional<std::string> text, AppHandle app) -> VoidResult {
        // Left empty when the argument is missing, null or "", and assigning the empty value below
        // removes the item's accelerator.
        std::optional<platform::Accelerator> accelerator;
        if (text && !text->empty()) {
          // Parsed before the menu is entered, so unreadable text leaves the old accelerator in
          // place.
          auto parsed = parse_accelerator(*text);
          if (!parsed) return std::unexpected(parsed.error());
          accelerator = std::move(*parsed);
        }
        return change_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [&](MenuItem& item) -> VoidResult {
            item.accelerator = std::move(accelerator);
            return {};
          });
        });
      },
      kRid, kId, arg::Optional{arg::String{"accelerator"}}, arg::App{});

  table.add(
      "plugin:menu|set_icon", Run::Sync,
      [](ResourceId rid, std::string id, std::optional<Json> icon, AppHandle app) -> VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // A missing icon is passed on as JSON null, the same form an item description may use for
        // "no icon".
        auto image = image_of(**resources, icon.value_or(Json(nullptr)));
        if (!image) return std::unexpected(commands::invalid_args("plugin:menu|set_icon", "icon", image.error()));
        return change_menu(app, rid, [&](MenuResource& menu) {
          return on_item(menu, id, [&](MenuItem& item) -> VoidResult {
            item.icon = std::move(*image);
            return {};
          });
        });
      },
      kRid, kId, arg::Optional{arg::Any{"icon"}}, arg::App{});

  table.add(
      "plugin:menu|popup", Run::Sync,
      [](ResourceId rid, std::optional<std::string> label, std::optional<platform::Point> at, CallingWindow caller,
         AppHandle app) -> VoidResult {
        auto shown = menu_to_show(app, rid);
        if (!shown) return std::unexpected(shown.error());
        // Without a label the menu opens in the calling window. `at` is passed on even when empty,
        // which leaves the place to the desktop. Unlike the two installing operations below, this
        // records nothing in the table.
        return shown->menus->popup(shown->menu, label.value_or(caller.label), at);
      },
      kRid, arg::Optional{arg::String{"label"}}, arg::Optional{arg::Record<platform::Point>{"position", &read_position}},
      arg::Window{}, arg::App{});

  table.add(
      "plugin:menu|set_as_app_menu", Run::Sync,
      [](ResourceId rid, AppHandle app) -> VoidResult {
        auto shown = menu_to_show(app, rid);
        if (!shown) return std::unexpected(shown.error());
        // Install first, record second: when the desktop refuses, the table keeps its previous
        // record and later edits are not sent to a menu that was never installed.
        if (auto installed = shown->menus->set_app_menu(std::move(shown->menu)); !installed) return installed;
        shown->resources->set_app_menu(rid);
        return {};
      },
      kRid, arg::App{});

  table.add(
      "plugin:menu|set_as_window_menu", Run::Sync,
      [](ResourceId rid, std::optional<std::string> label, CallingWindow caller, AppHandle app) -> VoidResult {
        auto shown = menu_to_show(app, rid);
        if (!shown) return std::unexpected(shown.error());
        // Worked out once so that the window given the menu and the window recorded for it are the
        // same.
        const std::string target = label.value_or(caller.label);
        if (auto installed = shown->menus->set_window_menu(target, std::move(shown->menu)); !installed) return installed;
        shown->resources->set_window_menu(target, rid);
        return {};
      },
      kRid, arg::Optional{arg::String{"label"}}, arg::Window{}, arg::App{});

  add_submenu_role(table, "plugin:menu|set_as_windows_menu", "windows");
  add_submenu_role(table, "plugin:menu|set_as_help_menu", "help");
}

}  // namespace velmora::bridge::shell_ops
