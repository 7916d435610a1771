/*
 * Turns PNG files, PNG bytes or raw RGBA bytes into a platform image, or into an error text for
 * the caller. A file is read whole and handed on to the in-memory decoder, which uses libpng's
 * simplified API. Decoded and raw images pass the same size check before their pixels are
 * allocated or accepted.
 */
#include "bridge/shell_ops/png_image.hpp"

#include <fstream>
#include <memory>
#include <system_error>

#include <png.h>

#include "commands/arguments.hpp"

namespace velmora::bridge::shell_ops {
namespace {

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

constexpr std::string_view kUndecodableText = "无法解码 PNG 图像";

// Frees libpng's state on every path, also when decoding stops half-way.
struct PngReadGuard {
  png_image* image;
  ~PngReadGuard() { png_image_free(image); }
};

}  // namespace

std::expected<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return std::unexpected("图像尺寸无效：" + size_text(width, height));
  // The sides are tested first, which keeps the product small enough not to overflow. 4096x4096 is
  // exactly 16777216 pixels and passes; 16384x16384 has allowed sides but too many pixels.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return std::unexpected("图像过大：" + size_text(width, height));
  }
  return {};
}

std::expected<platform::Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                                            std::uint64_t height) {
  if (auto ok = check_image_size(width, height); !ok) return std::unexpected(ok.error());
  // Cannot wrap, since the check above limits it to 67108864 bytes; the casts to 32 bits below
  // lose nothing for the same reason.
  const std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected) {
    return std::unexpected("图像数据长度不符：应为 " + std::to_string(expected) + " 字节，实为 " +
                           std::to_string(rgba.size()) + " 字节");
  }
  return platform::Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(rgba)};
}

std::expected<platform::Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  png_image png{};
  // libpng requires the version to be set before reading begins.
  png.version = PNG_IMAGE_VERSION;
  PngReadGuard guard{&png};
  // The simplified reader reports failures through its return value; it never jumps out of here.
  if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    return std::unexpected(std::string(kUndecodableText));
  }
  // The header's size is checked before the pixels are allocated.
  if (auto ok = check_image_size(png.width, png.height); !ok) return std::unexpected(ok.error());
  // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it; libpng converts
  // other pixel layouts to it.
  png.format = PNG_FORMAT_RGBA;
  platform::Image image;
  image.width = png.width;
  image.height = png.height;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without gaps, matching the buffer's size.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    return std::unexpected(std::string(kUndecodableText));
  }
  return image;
}

std::expected<platform::Image, std::string> read_png_file(const std::filesystem::path& path) {
  const std::string unreadable = "无法读取图像文件：" + commands::quoted_value(path.native());
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(unreadable);
  if (size > kMaxImageFileBytes) return std::unexpected("图像文件过大：" + commands::quoted_value(path.native()));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(unreadable);
  std::vector<std::uint8_t> bytes(size);
  // If the file shrank after its size was taken, the read comes up short and fails here.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::unexpected(unreadable);
  }
  return decode_png(bytes);
}

}  // namespace velmora::bridge::shell_ops
