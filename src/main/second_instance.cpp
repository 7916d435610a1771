#include "main/second_instance.hpp"

#include "app_lifecycle/lifecycle.hpp"
#include "launch/launch_flags.hpp"

namespace velmora::app_main {

void on_second_instance(commands::AppHandle app, std::span<const std::string> arguments) {
  if (!launch::second_launch_activates(arguments)) return;
  app_lifecycle::activate_main_surface(app);
}

}  // namespace velmora::app_main
