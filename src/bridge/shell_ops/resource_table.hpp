// The resources pages hold by number (rid): menus, tray icons and images, in one table per
// application (a managed state, created on first use). `plugin:resources|close` frees any of them.
// Also the links between them: which tray icons, windows and the application show which menu,
// so that a change of a menu reaches everywhere it is shown.
//
// Threading: every method is thread-safe (one lock). Platform calls are made outside the lock,
// with copies of the menus taken under it.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "bridge/shell_ops/menu_model.hpp"
#include "commands/app_handle.hpp"
#include "platform/image.hpp"

namespace velmora::bridge::shell_ops {

using ResourceId = std::uint32_t;

// A tray icon as the table knows it; the icon itself lives in platform::Tray under `id`.
struct TrayResource {
  std::string id;
  std::optional<ResourceId> menu;  // the menu resource it shows, kept in step with it
  // Accepted and kept; no effect on Linux (see platform/tray.hpp).
  bool icon_as_template = false;
  bool visible_on_all_workspaces = false;
  bool show_menu_on_left_click = true;
};

struct ImageResource {
  std::shared_ptr<const platform::Image> image;
};

using Resource = std::variant<MenuResource, TrayResource, ImageResource>;

std::string resource_missing_text(ResourceId rid);

template <class T>
constexpr std::string_view resource_kind_name() {
  if constexpr (std::is_same_v<T, MenuResource>) return "菜单";
  if constexpr (std::is_same_v<T, TrayResource>) return "托盘图标";
  return "图像";
}

class ResourceTable {
 public:
  ResourceId add(Resource resource);

  // Runs `use` on the resource of kind T under the lock; `use` returns a std::expected<_, std::string>.
  // Fails with "资源不存在：<rid>" (never added, or closed) or "资源 <rid> 不是<kind>".
  template <class T, class F>
  auto with(ResourceId rid, F use) -> std::invoke_result_t<F, T&> {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return std::unexpected(resource_missing_text(rid));
    T* resource = std::get_if<T>(&it->second);
    if (resource == nullptr) {
      return std::unexpected("资源 " + std::to_string(rid) + " 不是" + std::string(resource_kind_name<T>()));
    }
    return use(*resource);
  }

  // Removes the resource and hands it back (to free what it holds outside the table).
  std::expected<Resource, std::string> take(ResourceId rid);

  std::optional<ResourceId> tray_rid(std::string_view id) const;

  // Where menus are installed.
  void set_app_menu(std::optional<ResourceId> menu);
  void set_window_menu(const std::string& label, ResourceId menu);
  void set_submenu_role(std::string_view role, ResourceId menu, std::string id);

  // Every place that shows `menu`: the tray ids, the window labels and whether it is the
  // application menu, with a copy of the menu.
  struct Showings {
    platform::Menu menu;
    std::vector<std::string> trays;
    std::vector<std::string> windows;
    bool app = false;
  };
  std::optional<Showings> showings(ResourceId menu) const;

  // A check item was toggled in a shown menu: every check item of that id follows.
  void follow_check(std::string_view id, bool checked);

 private:
  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::map<ResourceId, Resource> resources_;
  std::optional<ResourceId> app_menu_;
  std::map<std::string, ResourceId, std::less<>> window_menus_;
  std::map<std::string, std::pair<ResourceId, std::string>, std::less<>> submenu_roles_;
};

// The application's table, created (and linked to the menu service's choices) on first use;
// fails when the application manages no states.
std::expected<std::shared_ptr<ResourceTable>, std::string> resource_table(const commands::AppHandle& app);

// Hands the current state of `menu` to every tray icon, window and application menu showing it.
std::expected<void, std::string> republish_menu(const commands::AppHandle& app, ResourceTable& table, ResourceId menu);

// The image of an image resource: for `icon` arguments (a rid, or null for none).
std::expected<std::shared_ptr<const platform::Image>, std::string> image_of(ResourceTable& table, const Json& rid);

// "菜单服务不可用" / "托盘服务不可用" when the process has no such service.
std::expected<platform::Menus*, std::string> menus_of(const commands::AppHandle& app);
std::expected<platform::Tray*, std::string> tray_of(const commands::AppHandle& app);

}  // namespace velmora::bridge::shell_ops
