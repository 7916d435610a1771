// Pictures for menus and tray icons: PNG decoding (libpng) and the bounds every image is held to.
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/image.hpp"

namespace velmora::bridge::shell_ops {

// No side may exceed this, and no image may hold more pixels than kMaxImagePixels (64 MiB of RGBA):
// an icon needs a fraction of it, and a forged header must not make us allocate gigabytes.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 16ull * 1024 * 1024;
// PNG files larger than this are refused before they are read.
inline constexpr std::uintmax_t kMaxImageFileBytes = 64ull * 1024 * 1024;

// Fails with "图像尺寸无效：<w>x<h>" (a zero side) or "图像过大：<w>x<h>".
std::expected<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height);

// An image from straight RGBA bytes; their count must be width * height * 4.
std::expected<platform::Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                                            std::uint64_t height);

// Decodes a PNG held in memory; "无法解码 PNG 图像" when it is not one or is damaged.
std::expected<platform::Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

// Reads and decodes a PNG file; "无法读取图像文件：<path>" when it cannot be read.
std::expected<platform::Image, std::string> read_png_file(const std::filesystem::path& path);

}  // namespace velmora::bridge::shell_ops
