#include "app/panel_setup.hpp"

#include <memory>

#include "commands/state_registry.hpp"
#include "panel/surface/collapse_requests.hpp"
#include "panel/surface/surface_context.hpp"
#include "platform/shell.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::app {

void manage_main_surface(commands::AppHandle app) {
  if (app.shell == nullptr) return;
  auto surface = std::make_shared<panel::surface::MainSurface>();
  surface->show_tray_icon = [app] { (void)tray_menus::build_tray(app, true); };
  app.states->manage(std::move(surface));
  app.shell->observe_application_will_hide([app] { panel::surface::on_application_will_hide(app); });
}

}  // namespace velmora::app
