/*
 * Holds the program's fixed window and policy settings to exact values: the options of the main
 * window, the text of the content security policy and the embedded window icon. Each test calls
 * one or two functions that take no state from elsewhere in the test and compares the result field
 * by field or byte by byte. A deliberate change to one of these settings therefore needs the same
 * change here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "service_client/service_settings.hpp"
#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

TEST(Manifest, MainWindowIsCreatedHiddenCentredFramelessAndFixedInSize) {
  const auto o = main_window_options();
  EXPECT_EQ(o.label, "main");
  EXPECT_EQ(o.page, "index.html");
  EXPECT_EQ(o.title, "Pemblor");
  EXPECT_EQ(o.size.width, 480);
  EXPECT_EQ(o.size.height, 680);
  // Asserted because the next two lines read through the optional. The maximum size and the
  // position must be absent, not zero.
  ASSERT_TRUE(o.min_size);
  EXPECT_EQ(o.min_size->width, 56);
  EXPECT_EQ(o.min_size->height, 200);
  EXPECT_FALSE(o.max_size);
  EXPECT_FALSE(o.position);
  EXPECT_FALSE(o.visible);
  EXPECT_TRUE(o.center);
  EXPECT_FALSE(o.resizable);
  EXPECT_FALSE(o.decorations);
  EXPECT_TRUE(o.transparent);
  EXPECT_FALSE(o.shadow);
  EXPECT_TRUE(o.focus);
  EXPECT_FALSE(o.always_on_top);
  EXPECT_FALSE(o.skip_taskbar);
}

TEST(Manifest, PolicyIsTheFourDirectivesThenTheServiceOrigin) {
  // The origin passed in ends up as the last source of connect-src, the fourth directive, so
  // requests to the service are allowed there and it is not added to the other three.
  EXPECT_EQ(configured_csp("https://api.example.cn"),
            "default-src 'self'; img-src 'self' asset: data: blob: note-image: http://note-image.localhost; "
            "style-src 'self' 'unsafe-inline'; connect-src 'self' blob: ipc: http://ipc.localhost "
            "note-export-image: http://note-export-image.localhost https://api.example.cn");
  EXPECT_EQ(service_origin(), service_client::service_base_url());
  EXPECT_EQ(service_origin().find('/', 8), std::string_view::npos);  // no path, no trailing slash
}

}  // namespace
}  // namespace velmora::manifest

namespace velmora::manifest {
namespace {

// The PNG header names the image's size and pixel format: 256 x 256, 8 bits a channel, RGBA.
TEST(DefaultWindowIcon, IsA256SquareRgbaPng) {
  const auto png = default_window_icon_png();
  // The signature takes 8 bytes and the header chunk 25, together 33. More than that must be
  // present, which also covers the fixed offsets read below.
  ASSERT_GT(png.size(), 33u);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  // Reads four bytes with the highest first, as PNG stores its numbers: 0, 0, 1, 0 gives 256. The
  // bytes are widened before the shift so that the top one fits.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  // The chunk's type follows the 8 signature bytes and its 4-byte length. Width and height come
  // right after it, at 16 and 20.
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), 256u);
  EXPECT_EQ(be32(20), 256u);
  EXPECT_EQ(png[24], 8);  // bits a channel
  EXPECT_EQ(png[25], 6);  // colour type: truecolour with alpha
}

}  // namespace
}  // namespace velmora::manifest
