// What the GTK shell lets pages do: which addresses a web view may show, the address of an app
// page, and the script that delivers a native event to a page. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::platform::gtk {

// "velmora://app/": every page of the application lives under it.
inline constexpr std::string_view kAppPagePrefix = "velmora://app/";

// "velmora://app/" + page ("index.html?quick-add=1").
std::string app_page_uri(std::string_view page);

// True for the application's own pages (the only ones that receive the bridge script and events).
bool is_app_page(std::string_view uri);

// Navigations a web view accepts: the app's pages, and the empty documents of frames.
bool navigation_allowed(std::string_view uri);

// `window.__velmora && window.__velmora.__emit(<event as JSON string>, <payload JSON>)`.
std::string event_script(std::string_view event, const nlohmann::json& payload);

}  // namespace velmora::platform::gtk
