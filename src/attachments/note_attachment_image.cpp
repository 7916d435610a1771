/*
 * Reads one attachment's row, opens its stored bytes through the keychain and returns them with
 * the row's MIME type. A failure leaves as an error text, so no partly filled image reaches the
 * caller.
 */
#include "attachments/note_attachment_image.hpp"

#include "privacy/private_envelope.hpp"

namespace velmora::attachments {
namespace {

// A row outside the limits of stored images counts as absent.
constexpr std::string_view kSelectImage =
    "SELECT mime_type,data FROM note_attachments WHERE id=?1 AND byte_size BETWEEN 1 AND 10485760 "
    "AND width BETWEEN 1 AND 12000 AND height BETWEEN 1 AND 12000 AND width*height<=24000000 "
    "AND mime_type IN ('image/png','image/jpeg','image/webp')";

}  // namespace

std::expected<NoteAttachmentImage, std::string> read_note_attachment_image(storage::Connection& connection,
                                                                            platform::Keychain& keychain,
                                                                            std::string_view attachment_id) {
  auto statement = connection.cached(kSelectImage);
  if (!statement || !statement->bind_text(1, attachment_id)) return std::unexpected(std::string(kImageUnavailableText));
  auto row = statement->step();
  // A failed query and a missing row give the same text. The area limit can also hide a row whose
  // sides are in range: 12000 by 12000 is 144000000, above 24000000.
  if (!row || !*row) return std::unexpected(std::string(kImageUnavailableText));

  NoteAttachmentImage image{statement->column_text(0), {}};
  const std::string data = statement->column_text(1);  // a BLOB column: the bytes as stored
  // Only a view into `data`, which must stay alive and unchanged until the image is opened.
  const std::span<const std::uint8_t> stored(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  auto opened = privacy::open_private_image(keychain, stored, attachment_id);
  if (!opened) return std::unexpected(std::move(opened.error()));
  image.bytes = std::move(*opened);
  return image;
}

}  // namespace velmora::attachments
