// The feedback parts and the multipart/form-data body (RFC 7578) they become. Every part is checked
// on its text form before anything is decoded: an oversized attachment is refused before its bytes
// are touched, and the whole body is assembled only once every part has passed.
//
// Body, with CR LF line ends and parts in the given order:
//   --<boundary>
//   Content-Disposition: form-data; name="metadata"          (text field: "metadata" or "content")
//
//   <value>
//   --<boundary>
//   Content-Disposition: form-data; name="attachment"; filename="<file name>"
//   Content-Type: <mime>
//
//   <decoded bytes>
//   --<boundary>--
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::feedback_network {

inline constexpr std::size_t kMaxParts = 4;
inline constexpr std::size_t kMaxTextFieldBytes = 65536;
inline constexpr std::size_t kMaxFileNameBytes = 240;
inline constexpr std::size_t kMaxAttachmentBase64Bytes = 3145728;
inline constexpr std::size_t kMaxAttachmentBytes = 2097152;
inline constexpr std::size_t kMaxMultipartBytes = 7340032;

// One element of `parts`: a file when `filename` is given (its `value` is the Base64 of the file's
// bytes, standard alphabet), else a text field (its `value` is the text).
struct FeedbackPart {
  std::string name;
  std::string value;
  std::optional<std::string> filename;
  std::optional<std::string> mime;
};

// The argument reader: an array of objects with the keys `name`, `value` (texts) and optionally
// `filename`, `mime` (text or null). Any other key refuses the whole list with
// "unknown field `<key>`, expected one of `name`, `value`, `filename`, `mime`".
std::expected<std::vector<FeedbackPart>, std::string> read_feedback_parts(const nlohmann::json& value);

// "pemblor-" + 32 lowercase hexadecimal digits.
bool is_multipart_boundary(std::string_view text);
// "multipart/form-data; boundary=<boundary>"
std::string multipart_content_type(std::string_view boundary);

// The body, or the first refusal in order: more than 4 parts; then for each part in turn its own
// checks; then the size of the whole body.
std::expected<std::string, std::string> build_multipart_body(const std::vector<FeedbackPart>& parts,
                                                             std::string_view boundary);

}  // namespace velmora::feedback_network
