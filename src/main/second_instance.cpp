/*
 * Filters a later launch by its arguments and passes those that qualify on to the main surface's
 * activation.
 */
#include "main/second_instance.hpp"

#include "launch/launch_flags.hpp"
#include "panel/surface/activation.hpp"

namespace velmora::app_main {

void on_second_instance(commands::AppHandle app, std::span<const std::string> arguments) {
  if (!launch::second_launch_activates(arguments)) return;
  panel::surface::activate_main_surface(app);
}

}  // namespace velmora::app_main
