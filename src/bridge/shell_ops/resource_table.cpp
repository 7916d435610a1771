/*
 * Keeps menus, tray icons and images under numbers, together with the links that say where each
 * menu is shown. `resource_table` finds or creates the shared table and hooks it to the menu
 * service, so that toggled check items flow back into the stored menus. In the other direction,
 * `republish_menu` takes a copy through `showings` and passes it to the platform services. The
 * methods lock a mutex that is not recursive, so none of them may call another while holding it.
 */
#include "bridge/shell_ops/resource_table.hpp"

#include "commands/arguments.hpp"
#include "commands/state_registry.hpp"
#include "platform/menus.hpp"
#include "platform/tray.hpp"

namespace velmora::bridge::shell_ops {

std::string resource_missing_text(ResourceId rid) { return "资源不存在：" + std::to_string(rid); }

ResourceId ResourceTable::add(Resource resource) {
  std::lock_guard lock(mutex_);
  // Numbers start at 1 and closing a resource does not give its number back, so an old rid does
  // not soon point to something new.
  const ResourceId rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

// Removes the resource and every link to it under one lock, so no other thread sees a link to a
// menu that is gone. The caller gets ownership and does any platform clean-up itself, after the
// lock is released.
std::expected<Resource, std::string> ResourceTable::take(ResourceId rid) {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  if (it == resources_.end()) return std::unexpected(resource_missing_text(rid));
  // Moved out first, because erasing destroys the entry and invalidates `it`.
  Resource resource = std::move(it->second);
  resources_.erase(it);
  // A closed menu stays wherever it is shown, but nothing updates it any more.
  if (app_menu_ == rid) app_menu_.reset();
  std::erase_if(window_menus_, [rid](const auto& entry) { return entry.second == rid; });
  std::erase_if(submenu_roles_, [rid](const auto& entry) { return entry.second.first == rid; });
  // Tray icons stay in the table but forget the closed menu.
  for (auto& [other, held] : resources_) {
    if (auto* tray = std::get_if<TrayResource>(&held); tray != nullptr && tray->menu == rid) tray->menu.reset();
  }
  return resource;
}

std::optional<ResourceId> ResourceTable::tray_rid(std::string_view id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [rid, held] : resources_) {
    if (const auto* tray = std::get_if<TrayResource>(&held); tray != nullptr && tray->id == id) return rid;
  }
  return std::nullopt;
}

void ResourceTable::set_app_menu(std::optional<ResourceId> menu) {
  std::lock_guard lock(mutex_);
  app_menu_ = menu;
}

// A window has one menu at a time: setting another replaces the link, and the old menu no longer
// counts as shown there.
void ResourceTable::set_window_menu(const std::string& label, ResourceId menu) {
  std::lock_guard lock(mutex_);
  window_menus_[label] = menu;
}

void ResourceTable::set_submenu_role(std::string_view role, ResourceId menu, std::string id) {
  std::lock_guard lock(mutex_);
  submenu_roles_[std::string(role)] = {menu, std::move(id)};
}

// Gives nothing when the rid is unknown or belongs to a tray icon or image. A menu that exists but
// is shown nowhere gives empty lists and an empty `menu`, so check those before using it.
std::optional<ResourceTable::Showings> ResourceTable::showings(ResourceId menu) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(menu);
  if (it == resources_.end() || !std::holds_alternative<MenuResource>(it->second)) return std::nullopt;
  Showings out;
  for (const auto& [rid, held] : resources_) {
    if (const auto* tray = std::get_if<TrayResource>(&held); tray != nullptr && tray->menu == menu) {
      out.trays.push_back(tray->id);
    }
  }
  for (const auto& [label, rid] : window_menus_) {
    if (rid == menu) out.windows.push_back(label);
  }
  // An unset application menu compares unequal to every rid.
  out.app = app_menu_ == menu;
  // The copy is only worth taking when the menu is shown somewhere.
  if (!out.trays.empty() || !out.windows.empty() || out.app) out.menu = std::get<MenuResource>(it->second).menu;
  return out;
}

// Goes through all stored menus, shown or not, and changes only these copies; nothing is sent to
// the platform from here.
void ResourceTable::follow_check(std::string_view id, bool checked) {
  std::lock_guard lock(mutex_);
  for (auto& [rid, held] : resources_) {
    if (auto* menu = std::get_if<MenuResource>(&held)) set_checked_everywhere(menu->menu, id, checked);
  }
}

std::expected<std::shared_ptr<ResourceTable>, std::string> resource_table(const commands::AppHandle& app) {
  if (app.states == nullptr) return std::unexpected(std::string("资源表不可用"));
  if (auto table = app.states->get<ResourceTable>()) return table;
  auto created = std::make_shared<ResourceTable>();
  auto table = app.states->manage(created);
  // Two threads may both find no table and create one. Only the caller whose own table came back
  // from `manage` adds the listener.
  if (table == created && app.menus != nullptr) {
    // The menu service toggles a check item where it is shown; the table's copy follows, so that
    // `is_checked` and the next showing agree with what the user sees.
    app.menus->add_listener([weak = std::weak_ptr<ResourceTable>(table)](const platform::MenuActivation& activation) {
      if (!activation.checked) return;
      if (auto held = weak.lock()) held->follow_check(activation.id, *activation.checked);
    });
  }
  return table;
}

// The lock is already released when the services are called, as `showings` returned copies. A rid
// that is no longer a menu counts as success, since there is nothing to update.
std::expected<void, std::string> republish_menu(const commands::AppHandle& app, ResourceTable& table, ResourceId menu) {
  auto showings = table.showings(menu);
  if (!showings) return {};
  std::expected<void, std::string> outcome;
  // One failing place does not stop the others: all are tried and the first error is returned.
  auto keep_first_failure = [&outcome](std::expected<void, std::string> status) {
    if (!status && outcome) outcome = std::move(status);
  };
  if (!showings->trays.empty()) {
    if (app.tray == nullptr) {
      keep_first_failure(std::unexpected(std::string("托盘服务不可用")));
    } else {
      for (const auto& id : showings->trays) keep_first_failure(app.tray->set_menu(id, showings->menu));
    }
  }
  if (app.menus != nullptr) {
    for (const auto& label : showings->windows) keep_first_failure(app.menus->set_window_menu(label, showings->menu));
    if (showings->app) keep_first_failure(app.menus->set_app_menu(showings->menu));
  }
  return outcome;
}

std::expected<std::shared_ptr<const platform::Image>, std::string> image_of(ResourceTable& table, const Json& rid) {
  // Null means "no icon" and succeeds with an empty pointer, so callers must tell that apart from
  // an error.
  if (rid.is_null()) return nullptr;
  auto number = commands::read::u32(rid);
  if (!number) return std::unexpected(number.error());
  return table.with<ImageResource>(*number, [](ImageResource& image)
                                               -> std::expected<std::shared_ptr<const platform::Image>, std::string> {
    // Copies the shared pointer under the lock, so the pixels stay alive for the caller even if
    // the resource is closed right afterwards.
    return image.image;
  });
}

std::expected<platform::Menus*, std::string> menus_of(const commands::AppHandle& app) {
  if (app.menus == nullptr) return std::unexpected(std::string("菜单服务不可用"));
  return app.menus;
}

std::expected<platform::Tray*, std::string> tray_of(const commands::AppHandle& app) {
  if (app.tray == nullptr) return std::unexpected(std::string("托盘服务不可用"));
  return app.tray;
}

}  // namespace velmora::bridge::shell_ops
