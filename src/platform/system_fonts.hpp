// The font families installed for the user, as the desktop's font configuration lists them, in no
// particular order and possibly with repeats (callers sort and fold them).
//
// Threading: any thread.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace velmora::platform {

class SystemFonts {
 public:
  virtual ~SystemFonts() = default;

  virtual std::expected<std::vector<std::string>, std::string> font_families() = 0;
};

}  // namespace velmora::platform
