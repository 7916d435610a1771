#include "platform/gtk/page_rules.hpp"

namespace velmora::platform::gtk {

std::string app_page_uri(std::string_view page) { return std::string(kAppPagePrefix).append(page); }

bool is_app_page(std::string_view uri) { return uri.starts_with(kAppPagePrefix); }

bool navigation_allowed(std::string_view uri) {
  return is_app_page(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  using Json = nlohmann::json;
  // Text that is not UTF-8 is replaced rather than failing the whole event.
  const auto replace = Json::error_handler_t::replace;
  return "window.__velmora && window.__velmora.__emit(" + Json(std::string(event)).dump(-1, ' ', false, replace) +
         "," + payload.dump(-1, ' ', false, replace) + ")";
}

}  // namespace velmora::platform::gtk
