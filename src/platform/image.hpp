// A decoded picture as the desktop services take it: straight (not premultiplied) RGBA, 8 bits a
// channel, rows top to bottom with no padding. Plain data; safe to share between threads once
// built (services hold it as `std::shared_ptr<const Image>`).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::platform {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace velmora::platform
