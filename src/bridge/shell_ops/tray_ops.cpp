// Tray icon operations: a tray icon is a resource of the table (see resource_table.hpp) and an
// icon of platform::Tray under its id. Icons and menus are given as image and menu resources; a
// tray icon showing a menu resource is kept in step with that menu's changes.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/resource_table.hpp"
#include "commands/arguments.hpp"
#include "platform/tray.hpp"

namespace velmora::bridge::shell_ops {
namespace {

// Shared by the operations that act on an existing tray icon; they take its rid, while the lookup
// and removal by id take a string.
const auto kRid = arg::U32{"rid"};

// What a setter needs once its rid is resolved. The table is held through a shared pointer, so it
// stays alive while the setter runs; the tray service is a plain pointer that this struct doesn't
// own.
struct TrayCall {
  platform::Tray* tray;
  std::shared_ptr<ResourceTable> table;
  std::string id;
};

// The tray service, the table and the id of the tray icon `rid`.
std::expected<TrayCall, std::string> tray_call(const AppHandle& app, ResourceId rid) {
  // The first failure ends the lookup, so a setter that gets a TrayCall has a tray service, a
  // table and a record for its rid.
  auto tray = tray_of(app);
  if (!tray) return std::unexpected(tray.error());
  auto table = resource_table(app);
  if (!table) return std::unexpected(table.error());
  // The id is copied out of the record, so the platform call that follows runs outside this
  // callback and keeps no reference into the table.
  auto id = (*table)->with<TrayResource>(rid, [](TrayResource& held) -> std::expected<std::string, std::string> {
    return held.id;
  });
  if (!id) return std::unexpected(id.error());
  return TrayCall{*tray, std::move(*table), std::move(*id)};
}

// The result has two layers. The outer one fails when a given rid can't be resolved to a menu; the
// inner one is empty when no rid was given, which is a valid request for no menu.
std::expected<std::optional<platform::Menu>, std::string> menu_argument(ResourceTable& table,
                                                                        std::optional<ResourceId> rid) {
  if (!rid) return std::optional<platform::Menu>{};
  return table.with<MenuResource>(*rid, [](MenuResource& held) -> std::expected<std::optional<platform::Menu>, std::string> {
    return held.menu;
  });
}

// A missing path is valid and passes through as empty, leaving the choice of folder to the
// platform side. A given path is checked for form only: "icons" is refused, "/tmp/icons" is
// accepted on Linux, and whether the folder exists isn't looked at.
std::expected<std::optional<std::string>, std::string> folder_argument(const std::optional<std::string>& path) {
  if (!path) return std::optional<std::string>{};
  // Icon files are written there: a relative path would depend on the working directory.
  if (!std::filesystem::path(*path).is_absolute()) {
    return std::unexpected("临时目录必须是绝对路径：" + commands::quoted_value(*path));
  }
  return path;
}

// The setters that only change the table's record (no effect on Linux, see platform/tray.hpp).
void add_kept_flag(commands::CommandTable& table, std::string name, std::string_view key, bool TrayResource::*flag) {
  // One handler serves several flags: the member pointer is captured by value and picks the field
  // of TrayResource to write. The tray service isn't asked for, so the call needs just the
  // resource table and a rid that names a tray record.
  table.add(
      std::move(name), Run::Sync,
      [flag](ResourceId rid, bool value, AppHandle app) -> VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        return (*resources)->with<TrayResource>(rid, [&](TrayResource& held) -> VoidResult {
          held.*flag = value;
          return {};
        });
      },
      kRid, arg::Boolean{key}, arg::App{});
}

}  // namespace

// Registers the tray operations. In each registration the readers listed after the handler must
// stand in the same order as the handler's parameters, since they supply them by position.
// Handlers fetch the tray service and the table from the application handle on each call, so
// nothing is cached here.
void add_tray_operations(commands::CommandTable& table) {
  // {"rid", "id", "shown"}: "shown" is false while no tray host shows the icon (it is kept and
  // appears when one starts).
  table.add(
      "plugin:tray|new", Run::Sync,
      [](std::optional<std::string> id, std::optional<Json> icon, std::optional<ResourceId> menu,
         std::optional<std::string> tooltip, std::optional<std::string> title, std::optional<bool> on_left,
         std::optional<bool> as_template, std::optional<std::string> temp_dir, AppHandle app) -> Result {
        // The arguments are checked and resolved before anything is added to the table or shown,
        // so a bad icon, menu or folder returns without anything to undo.
        auto tray = tray_of(app);
        if (!tray) return std::unexpected(tray.error());
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // Leaving the id out asks for a generated one; an empty id is an error and isn't treated
        // as left out.
        if (id && id->empty()) return std::unexpected(std::string("托盘图标 id 不能为空"));
        // Both places are asked because an icon created by the native side can exist in the
        // platform without having a rid in the table yet.
        if (id && ((*resources)->tray_rid(*id) || (*tray)->exists(*id))) {
          return std::unexpected(platform::tray_exists_text(*id));
        }
        platform::TrayOptions options;
        // A missing icon is passed on as JSON null, so image_of sees one form for both. Its error
        // is wrapped with the operation and argument name, because the resolving happens here and
        // not in the argument reader.
        auto image = image_of(**resources, icon.value_or(Json(nullptr)));
        if (!image) return std::unexpected(commands::invalid_args("plugin:tray|new", "icon", image.error()));
        options.icon = std::move(*image);
        auto shown_menu = menu_argument(**resources, menu);
        if (!shown_menu) return std::unexpected(shown_menu.error());
        options.menu = std::move(*shown_menu);
        auto folder = folder_argument(temp_dir);
        if (!folder) return std::unexpected(folder.error());
        options.icon_folder = std::move(*folder);
        options.tooltip = std::move(tooltip);
        options.title = std::move(title);
        // The menu opens on left click unless the page says otherwise. The record below copies
        // this resolved value, so the table and the platform start out equal.
        options.show_menu_on_left_click = on_left.value_or(true);

        TrayResource record;
        // The record keeps the menu's rid, while the options carry the menu itself. The rid is
        // what ties the icon to the menu resource afterwards.
        record.menu = menu;
        record.icon_as_template = as_template.value_or(false);
        record.show_menu_on_left_click = options.show_menu_on_left_click;
        // The record is added before the icon exists because a generated id is built from its rid:
        // rid 7 without a given id becomes "tray-7". A given id is used unchanged.
        const ResourceId rid = (*resources)->add(record);
        options.id = id.value_or("tray-" + std::to_string(rid));
        auto shown = (*tray)->create(options);
        // Only an error undoes the work, by taking the new record out again so that no rid is left
        // for an icon that wasn't created. A successful result holding false is not an error; it
        // is reported as "shown".
        if (!shown) {
          (void)(*resources)->take(rid);
          return std::unexpected(shown.error());
        }
        (void)(*resources)->with<TrayResource>(rid, [&](TrayResource& held) -> VoidResult {
          // The id is filled in after the creation has succeeded. The setters read it from here
          // through tray_call, so without this step the rid wouldn't lead to the icon.
          held.id = options.id;
          return {};
        });
        return Json{{"rid", rid}, {"id", options.id}, {"shown", *shown}};
      },
      arg::Optional{arg::String{"id"}}, arg::Optional{arg::Any{"icon"}}, arg::Optional{arg::U32{"menu"}},
      arg::Optional{arg::String{"tooltip"}}, arg::Optional{arg::String{"title"}},
      arg::Optional{arg::Boolean{"showMenuOnLeftClick"}}, arg::Optional{arg::Boolean{"iconAsTemplate"}},
      arg::Optional{arg::String{"tempDirPath"}}, arg::App{});

  // The rid of the tray icon of that id, or null. An icon the native side created (not through
  // this operation) gets a rid on its first look-up.
  table.add(
      "plugin:tray|get_by_id", Run::Sync,
      [](std::string id, AppHandle app) -> Result {
        auto tray = tray_of(app);
        if (!tray) return std::unexpected(tray.error());
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // A known icon answers with its existing rid, so repeated look-ups don't add further
        // records for it.
        if (auto rid = (*resources)->tray_rid(id)) return Json(*rid);
        // An id unknown to both the table and the platform is answered with null, not with an
        // error.
        if (!(*tray)->exists(id)) return Json(nullptr);
        // Only the id is set for an adopted icon. The other fields keep the defaults of
        // TrayResource, as the platform isn't asked for its menu or flags.
        TrayResource adopted;
        adopted.id = id;
        return Json((*resources)->add(std::move(adopted)));
      },
      arg::String{"id"}, arg::App{});

  table.add(
      "plugin:tray|remove_by_id", Run::Sync,
      [](std::string id, AppHandle app) -> VoidResult {
        auto tray = tray_of(app);
        if (!tray) return std::unexpected(tray.error());
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        // May be empty for an icon the native side created. The call fails only when neither the
        // table nor the platform knows the id.
        const auto rid = (*resources)->tray_rid(id);
        if (!rid && !(*tray)->exists(id)) return std::unexpected(platform::tray_missing_text(id));
        // The record goes first, then the platform is asked again, so remove is called only for an
        // icon that is still there. A record whose icon is already gone is therefore removed
        // successfully.
        if (rid) (void)(*resources)->take(*rid);
        if ((*tray)->exists(id)) return (*tray)->remove(id);
        return {};
      },
      arg::String{"id"}, arg::App{});

  table.add(
      "plugin:tray|set_icon", Run::Sync,
      [](ResourceId rid, std::optional<Json> icon, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        // The image is resolved before the platform is called, so a bad icon argument leaves the
        // current icon as it is.
        auto image = image_of(*call->table, icon.value_or(Json(nullptr)));
        if (!image) return std::unexpected(commands::invalid_args("plugin:tray|set_icon", "icon", image.error()));
        return call->tray->set_icon(call->id, std::move(*image));
      },
      kRid, arg::Optional{arg::Any{"icon"}}, arg::App{});

  table.add(
      "plugin:tray|set_menu", Run::Sync,
      [](ResourceId rid, std::optional<ResourceId> menu, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        auto shown = menu_argument(*call->table, menu);
        if (!shown) return std::unexpected(shown.error());
        // The platform goes first and the record follows only on success. In the other order, a
        // refused change would leave the record naming a menu that the icon doesn't show.
        if (auto set = call->tray->set_menu(call->id, std::move(*shown)); !set) return set;
        return call->table->with<TrayResource>(rid, [&](TrayResource& held) -> VoidResult {
          held.menu = menu;
          return {};
        });
      },
      kRid, arg::Optional{arg::U32{"menu"}}, arg::App{});

  table.add(
      "plugin:tray|set_tooltip", Run::Sync,
      [](ResourceId rid, std::optional<std::string> tooltip, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        // A tooltip left out is handed on as an empty optional, which stays distinct from a given
        // text.
        return call->tray->set_tooltip(call->id, std::move(tooltip));
      },
      kRid, arg::Optional{arg::String{"tooltip"}}, arg::App{});

  table.add(
      "plugin:tray|set_title", Run::Sync,
      [](ResourceId rid, std::optional<std::string> title, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        return call->tray->set_title(call->id, std::move(title));
      },
      kRid, arg::Optional{arg::String{"title"}}, arg::App{});

  table.add(
      "plugin:tray|set_visible", Run::Sync,
      [](ResourceId rid, bool visible, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        return call->tray->set_visible(call->id, visible);
      },
      kRid, arg::Boolean{"visible"}, arg::App{});

  table.add(
      "plugin:tray|set_show_menu_on_left_click", Run::Sync,
      [](ResourceId rid, bool on_left, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        // Same order as for the menu: a failed platform call returns before the record is changed,
        // so the stored flag keeps its old value.
        if (auto set = call->tray->set_show_menu_on_left_click(call->id, on_left); !set) return set;
        return call->table->with<TrayResource>(rid, [&](TrayResource& held) -> VoidResult {
          held.show_menu_on_left_click = on_left;
          return {};
        });
      },
      kRid, arg::Boolean{"onLeft"}, arg::App{});

  table.add(
      "plugin:tray|set_temp_dir_path", Run::Sync,
      [](ResourceId rid, std::optional<std::string> path, AppHandle app) -> VoidResult {
        auto call = tray_call(app, rid);
        if (!call) return std::unexpected(call.error());
        // Goes through the same check as the folder given at creation, so a relative path is
        // refused before the platform sees it.
        auto folder = folder_argument(path);
        if (!folder) return std::unexpected(folder.error());
        return call->tray->set_icon_folder(call->id, std::move(*folder));
      },
      kRid, arg::Optional{arg::String{"path"}}, arg::App{});

  // The argument key is "asTemplate" here, while creation reads the same flag as "iconAsTemplate";
  // the two can't be swapped.
  add_kept_flag(table, "plugin:tray|set_icon_as_template", "asTemplate", &TrayResource::icon_as_template);
  add_kept_flag(table, "plugin:tray|set_visible_on_all_workspaces", "visible", &TrayResource::visible_on_all_workspaces);
}

}  // namespace velmora::bridge::shell_ops
