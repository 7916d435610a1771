// Image operations through the bridge: raw pixels, PNG bytes and files, bounds, damaged PNGs.
#include <zlib.h>

#include <png.h>

#include <filesystem>
#include <fstream>

#include "desktop_fixture.hpp"

namespace velmora::bridge::testing {
namespace {

using ImageOpsTest = DesktopTest;

// Turns RGBA bytes into a PNG with libpng's simplified API. rgba must hold width * height * 4
// bytes, because the writer gets no length to check against.
std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A null buffer makes libpng store the needed size without writing the image, so the vector can
  // be allocated before the second call. A row stride of 0 means packed rows.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  // Most significant byte first, as PNG stores integers: 60000 is 0xEA60 and becomes 00 00 EA 60.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A PNG whose header claims a size; its checksum is right, so only the size can refuse it.
std::vector<std::uint8_t> with_claimed_size(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
  // The header chunk follows the 8-byte signature and a 4-byte length: its type is at 12, width at
  // 16, height at 20 and checksum at 29. The checksum covers the type and 13 data bytes, 17 in
  // all, so it must be computed after both sizes are written.
  put_u32(png, 16, width);
  put_u32(png, 20, height);
  put_u32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

// Six pixels, 24 bytes for a 3x2 picture. The third is blue with alpha 0, so premultiplying the
// colours by alpha would lose its 255 and fail the comparison.
const std::vector<std::uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8};

TEST_F(ImageOpsTest, KeepsPixelsFromEverySource) {
  const auto png = encode_png(3, 2, kPixels);
  const auto folder = std::filesystem::temp_directory_path() / ("velmora-image-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "picture.png";
  // The temporary stream closes at the end of this statement, so the bytes are flushed before
  // from_path reads the file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  const Json rids[] = {
      ok("plugin:image|new", {{"rgba", kPixels}, {"width", 3}, {"height", 2}}),
      ok("plugin:image|from_bytes", {{"bytes", png}}),
      ok("plugin:image|from_path", {{"path", file.string()}}),
  };
  for (const auto& rid : rids) {
    EXPECT_EQ(ok("plugin:image|size", {{"rid", rid}}), Json({{"width", 3}, {"height", 2}}));
    EXPECT_EQ(ok("plugin:image|rgba", {{"rid", rid}}), Json(kPixels));
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ImageOpsTest, RefusesBadPixelsDamagedPngsAndAbsurdSizes) {
  const auto png = encode_png(3, 2, kPixels);
  auto flipped = png;
  flipped[png.size() / 2] ^= 0xff;  // inside the image data: its checksum no longer matches
  // Cuts the 12-byte end chunk and the last 8 bytes of the chunk before it.
  const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 20));

  struct Case {
    const char* command;
    Json args;
    std::string text;
  };
  // The oversized new cases pass no pixels yet report the size, not the length, so dimensions are
  // judged first. An empty array would even match 0x5, whose expected length is 0.
  const Case cases[] = {
      {"plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}, "图像数据长度不符：应为 4 字节，实为 3 字节"},
      {"plugin:image|new", {{"rgba", Json::array()}, {"width", 0}, {"height", 5}}, "图像尺寸无效：0x5"},
      {"plugin:image|new", {{"rgba", Json::array()}, {"width", 100000}, {"height", 1}}, "图像过大：100000x1"},
      {"plugin:image|new", {{"rgba", Json::array()}, {"width", 8192}, {"height", 8192}}, "图像过大：8192x8192"},
      {"plugin:image|new", {{"rgba", {256}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `plugin:image|new`: invalid value: integer `256`, expected u8"},
      {"plugin:image|from_bytes", {{"bytes", Json::array()}}, "无法解码 PNG 图像"},
      {"plugin:image|from_bytes", {{"bytes", {137, 80, 78, 71}}}, "无法解码 PNG 图像"},
      {"plugin:image|from_bytes", {{"bytes", std::vector<std::uint8_t>(64, 7)}}, "无法解码 PNG 图像"},
      {"plugin:image|from_bytes", {{"bytes", flipped}}, "无法解码 PNG 图像"},
      {"plugin:image|from_bytes", {{"bytes", truncated}}, "无法解码 PNG 图像"},
      {"plugin:image|from_bytes", {{"bytes", with_claimed_size(png, 60000, 60000)}}, "图像过大：60000x60000"},
      {"plugin:image|from_path", {{"path", "/nonexistent/velmora.png"}}, "无法读取图像文件：/nonexistent/velmora.png"},
      {"plugin:image|from_path", {{"path", "/"}}, "无法读取图像文件：/"},
      {"plugin:image|size", {{"rid", 999}}, "资源不存在：999"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text) << c.command;
}

TEST_F(ImageOpsTest, AClosedImageIsGoneAndEachResourceClosesOnce) {
  const Json rid = ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  const Json menu = ok("plugin:menu|new");
  // Images and menus share one resource table, so a live number of the wrong kind gets a different
  // text from a closed one.
  EXPECT_EQ(refused("plugin:image|size", {{"rid", menu}}), "资源 " + menu.dump() + " 不是图像");
  ok("plugin:resources|close", {{"rid", rid}});
  EXPECT_EQ(refused("plugin:image|rgba", {{"rid", rid}}), "资源不存在：" + rid.dump());
  EXPECT_EQ(refused("plugin:resources|close", {{"rid", rid}}), "资源不存在：" + rid.dump());
  // Numbers are never handed out twice.
  EXPECT_NE(ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}), rid);
}

}  // namespace
}  // namespace velmora::bridge::testing
