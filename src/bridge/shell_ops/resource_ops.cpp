// Closing a resource: a menu, tray icon or image leaves the table; a tray icon also leaves the
// desktop. Menus and images go on showing wherever they were shown (those hold their own copies).
#include <variant>

#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/resource_table.hpp"
#include "platform/tray.hpp"

namespace velmora::bridge::shell_ops {

void add_resource_operations(commands::CommandTable& table) {
  table.add(
      "plugin:resources|close", commands::Run::Sync,
      [](ResourceId rid, commands::AppHandle app) -> commands::VoidResult {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        auto closed = (*resources)->take(rid);
        if (!closed) return std::unexpected(closed.error());
        if (const auto* tray = std::get_if<TrayResource>(&*closed); tray != nullptr && app.tray != nullptr &&
                                                                   app.tray->exists(tray->id)) {
          return app.tray->remove(tray->id);
        }
        return {};
      },
      commands::arg::U32{"rid"}, commands::arg::App{});
}

}  // namespace velmora::bridge::shell_ops
