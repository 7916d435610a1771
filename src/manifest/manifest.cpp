/*
 * Supplies the main window's start-up options, the service origin and the base content security
 * policy, which serve_asset extends for HTML pages.
 */
#include "manifest/manifest.hpp"

#include "service_client/service_settings.hpp"

namespace velmora::manifest {

platform::WindowOptions main_window_options() {
  platform::WindowOptions options;
  options.label = "main";
  options.page = "index.html";
  options.title = std::string(kProductName);
  options.size = {480, 680};
  options.min_size = platform::Size{56, 200};
  options.visible = false;
  options.center = true;
  options.resizable = false;
  options.decorations = false;
  options.transparent = true;
  options.shadow = false;
  return options;
}

std::string_view service_origin() {
  // Built on the first call, thread-safely, and kept until exit, so the returned view does not
  // dangle.
  static const std::string origin = service_client::service_base_url();
  return origin;
}

std::string configured_csp(std::string_view service_origin) {
  std::string policy =
      "default-src 'self'; img-src 'self' asset: data: blob: note-image: http://note-image.localhost; "
      "style-src 'self' 'unsafe-inline'; connect-src 'self' blob: ipc: http://ipc.localhost "
      "note-export-image: http://note-export-image.localhost";
  // The text above ends inside connect-src without a semicolon, so the appended origin becomes one
  // more allowed connection target.
  policy.push_back(' ');
  policy.append(service_origin);
  return policy;
}

}  // namespace velmora::manifest
