// The web views of the shell: each window holds one, filling its content area.
//
// Threading: every method may be called from any thread (see shell.hpp).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/geometry.hpp"
#include "platform/status.hpp"

namespace velmora::platform {

class WebViews {
 public:
  virtual ~WebViews() = default;

  // The view's bounds within its window.
  virtual std::expected<Rect, std::string> webview_bounds(std::string_view label) const = 0;
  // Opens the web inspector of the window's page, or closes it when open. Does nothing where the
  // inspector is not available (release builds).
  virtual Status toggle_devtools(std::string_view label) = 0;
  // The version of the web engine the shell hosts pages in ("major.minor.micro").
  virtual std::string shell_version() const = 0;
};

}  // namespace velmora::platform
