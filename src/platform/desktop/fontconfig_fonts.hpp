// The installed font families as fontconfig lists them (every family name of every font).
//
// Threading: any thread; each call reads the current configuration.
#pragma once

#include "platform/system_fonts.hpp"

namespace velmora::platform::desktop {

class FontconfigFonts final : public SystemFonts {
 public:
  std::expected<std::vector<std::string>, std::string> font_families() override;
};

}  // namespace velmora::platform::desktop
