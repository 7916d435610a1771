// Note attachments. The one read path of a stored note image: the row is read within the limits of
// stored images, and an image sealed by the privacy lock is opened on the fly with the attachment id
// as associated data.
//
// Threading: callers hold the account slot's lock (the connection is not shared between threads).
//
// Layering: attachments sit above storage's database layer (they read through its connection);
// storage never includes them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keychain.hpp"
#include "storage/database/connection.hpp"

namespace velmora::attachments {

inline constexpr std::string_view kImageUnavailableText = "图片不存在或超出读取限制";

struct NoteAttachmentImage {
  std::string mime_type;
  std::vector<std::uint8_t> bytes;
};

// The image of `attachment_id`, or "图片不存在或超出读取限制" when there is no such row within the
// limits (or it cannot be read), or the privacy lock's text when a sealed image does not open.
std::expected<NoteAttachmentImage, std::string> read_note_attachment_image(storage::Connection& connection,
                                                                            platform::Keychain& keychain,
                                                                            std::string_view attachment_id);

}  // namespace velmora::attachments
