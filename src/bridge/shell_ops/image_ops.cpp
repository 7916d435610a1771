// Image operations: images are resources of the table (see resource_table.hpp), decoded once and
// shared read-only with the menus and tray icons that show them.
#include <memory>
#include <string>
#include <utility>

#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/png_image.hpp"
#include "bridge/shell_ops/resource_table.hpp"

namespace velmora::bridge::shell_ops {
namespace {

// Last step of the three operations that create an image: stores it and replies with the id that
// the queries take as "rid". The image's own error is reported ahead of a missing resource table,
// since decoding has already happened by then.
Result keep(const AppHandle& app, std::expected<platform::Image, std::string> image) {
  if (!image) return std::unexpected(image.error());
  auto resources = resource_table(app);
  if (!resources) return std::unexpected(resources.error());
  // The pixels are moved, not copied, into a shared const image, so whoever else holds the pointer
  // keeps it alive and cannot change it.
  return Json((*resources)->add(ImageResource{std::make_shared<const platform::Image>(std::move(*image))}));
}

// Registers an operation that looks up the image by id and replies with what query makes of it.
// The query is copied into the operation, so it must not refer to locals of the caller.
template <class Query>
void add_query(commands::CommandTable& table, std::string name, Query query) {
  table.add(
      std::move(name), Run::Sync,
      [query](ResourceId rid, AppHandle app) -> Result {
        auto resources = resource_table(app);
        if (!resources) return std::unexpected(resources.error());
        return (*resources)->with<ImageResource>(rid, [&](ImageResource& held) -> Result { return query(*held.image); });
      },
      arg::U32{"rid"}, arg::App{});
}

}  // namespace

void add_image_operations(commands::CommandTable& table) {
  table.add(
      "plugin:image|new", Run::Sync,
      [](std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, AppHandle app) -> Result {
        return keep(app, image_from_rgba(std::move(rgba), width, height));
      },
      arg::Bytes{"rgba"}, arg::U32{"width"}, arg::U32{"height"}, arg::App{});

  table.add(
      "plugin:image|from_bytes", Run::Sync,
      [](std::vector<std::uint8_t> bytes, AppHandle app) -> Result { return keep(app, decode_png(bytes)); },
      arg::Bytes{"bytes"}, arg::App{});

  table.add(
      "plugin:image|from_path", Run::Sync,
      [](std::string path, AppHandle app) -> Result { return keep(app, read_png_file(path)); },
      arg::String{"path"}, arg::App{});

  // The pixels as a sequence of bytes, RGBA, rows top to bottom.
  add_query(table, "plugin:image|rgba", [](const platform::Image& image) { return Json(image.rgba); });
  add_query(table, "plugin:image|size", [](const platform::Image& image) {
    // The list of pairs becomes an object: an image of 32 by 16 answers width 32 and height 16.
    return Json{{"width", image.width}, {"height", image.height}};
  });
}

}  // namespace velmora::bridge::shell_ops
