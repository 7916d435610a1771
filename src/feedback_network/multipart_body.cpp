/*
 * Reads attachment parts from JSON and writes them as a multipart/form-data body.
 * read_feedback_parts checks only the shape of the JSON; build_multipart_body then applies the
 * content rules through check_part, adds up the exact size and assembles the bytes last. A part
 * with a filename is an image whose value is base64, and one without is a text field. The first
 * failing part ends the work with its error text.
 */
#include "feedback_network/multipart_body.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "feedback_network/feedback_rules.hpp"
#include "feedback_network/feedback_texts.hpp"
#include "lib/base64.hpp"
#include "lib/control_characters.hpp"
#include "lib/json_value_text.hpp"

namespace velmora::feedback_network {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kBoundaryPrefix = "pemblor-";
constexpr std::array<std::string_view, 3> kImageTypes{"image/png", "image/jpeg", "image/webp"};
constexpr std::string_view kPartFields = "`name`, `value`, `filename`, `mime`";

std::expected<std::string, std::string> read_text(const Json& v) {
  if (!v.is_string()) return std::unexpected(lib::invalid_type(v, "a string"));
  return v.get<std::string>();
}

std::expected<FeedbackPart, std::string> read_part(const Json& v) {
  if (!v.is_object()) return std::unexpected(lib::invalid_type(v, "struct Part"));
  FeedbackPart part;
  // Presence is tracked apart from the strings, because an empty name or value is a given field
  // here, not a missing one.
  bool has_name = false, has_value = false;
  for (const auto& [key, field] : v.items()) {
    if (key == "name" || key == "value") {
      auto text = read_text(field);
      if (!text) return std::unexpected(std::move(text.error()));
      (key == "name" ? part.name : part.value) = std::move(*text);
      (key == "name" ? has_name : has_value) = true;
    } else if (key == "filename" || key == "mime") {
      // A null filename or mime counts as absent, whereas a null name or value is refused by
      // read_text.
      if (field.is_null()) continue;
      auto text = read_text(field);
      if (!text) return std::unexpected(std::move(text.error()));
      (key == "filename" ? part.filename : part.mime) = std::move(*text);
    } else {
      return std::unexpected("unknown field `" + lib::quoted_value(key) + "`, expected one of " +
                             std::string(kPartFields));
    }
  }
  if (!has_name) return std::unexpected(std::string("missing field `name`"));
  if (!has_value) return std::unexpected(std::string("missing field `value`"));
  return part;
}

bool is_valid_file_name(std::string_view name) {
  // The name is written between double quotes in the part's header, so a quote inside would end it
  // early; slashes and backslashes are refused so that it cannot carry a path.
  return !name.empty() && name.size() <= kMaxFileNameBytes && !lib::has_control_character(name) &&
         name.find_first_of("\"/\\") == std::string_view::npos;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A part that passed its checks, ready to be written: a text field points at its value, a file
// holds its decoded bytes.
struct CheckedPart {
  // Points into the caller's vector, which must outlive the CheckedPart and not be resized
  // meanwhile.
  const FeedbackPart* part;
  std::vector<std::uint8_t> file;
};

std::expected<CheckedPart, std::string> check_part(const FeedbackPart& part) {
  // The filename alone decides the kind of part; a mime given with a text field is neither checked
  // nor written.
  if (!part.filename) {
    if ((part.name != "metadata" && part.name != "content") || part.value.size() > kMaxTextFieldBytes) {
      return std::unexpected(std::string(kTextTooLargeText));
    }
    return CheckedPart{&part, {}};
  }
  if (part.name != "attachment" || !is_valid_file_name(*part.filename)) {
    return std::unexpected(std::string(kBadFileNameText));
  }
  if (!part.mime || std::find(kImageTypes.begin(), kImageTypes.end(), *part.mime) == kImageTypes.end()) {
    return std::unexpected(std::string(kUnsupportedMimeText));
  }
  // Testing the encoded length first avoids decoding a huge text; the exact limit is applied to
  // the decoded bytes below.
  if (part.value.size() > kMaxAttachmentBase64Bytes) return std::unexpected(std::string(kAttachmentTooLargeText));
  auto bytes = lib::base64_decode(part.value);
  if (!bytes) return std::unexpected(std::string(kBadEncodingText));
  if (bytes->size() > kMaxAttachmentBytes) return std::unexpected(std::string(kAttachmentTooLargeText));
  return CheckedPart{&part, std::move(*bytes)};
}

// The lines before a part's content.
std::string part_head(std::string_view boundary, const FeedbackPart& part) {
  std::string head;
  head.append("--").append(boundary).append("\r\n");
  head.append("Content-Disposition: form-data; name=\"").append(part.name).append("\"");
  if (part.filename) {
    head.append("; filename=\"").append(*part.filename).append("\"\r\n");
    // Reads mime without a test, so a file part must have passed check_part first. The line is
    // left open here; the first CR LF below ends it and the second makes the blank line before the
    // content.
    head.append("Content-Type: ").append(*part.mime);
  }
  head.append("\r\n\r\n");
  return head;
}

}  // namespace

std::expected<std::vector<FeedbackPart>, std::string> read_feedback_parts(const Json& value) {
  if (!value.is_array()) return std::unexpected(lib::invalid_type(value, "a sequence"));
  std::vector<FeedbackPart> parts;
  parts.reserve(value.size());
  for (const auto& item : value) {
    auto part = read_part(item);
    if (!part) return std::unexpected(std::move(part.error()));
    parts.push_back(std::move(*part));
  }
  return parts;
}

bool is_multipart_boundary(std::string_view text) {
  // The length is tested first, which keeps the offset below inside the text: 8 prefix bytes and
  // 32 digits make 40.
  return text.size() == kBoundaryPrefix.size() + 32 && text.starts_with(kBoundaryPrefix) &&
         std::all_of(text.begin() + kBoundaryPrefix.size(), text.end(), is_lower_hex);
}

std::string multipart_content_type(std::string_view boundary) {
  return "multipart/form-data; boundary=" + std::string(boundary);
}

std::expected<std::string, std::string> build_multipart_body(const std::vector<FeedbackPart>& parts,
                                                             std::string_view boundary) {
  if (parts.size() > kMaxParts) return std::unexpected(std::string(kTooManyPartsText));

  std::vector<CheckedPart> checked;
  // Kept from the counting pass, so the size counted and the bytes written come from the same
  // strings.
  std::vector<std::string> heads;
  checked.reserve(parts.size());
  heads.reserve(parts.size());
  // "--" boundary "--" CR LF closes the body.
  std::size_t total = boundary.size() + 6;
  for (const auto& part : parts) {
    auto ok = check_part(part);
    if (!ok) return std::unexpected(std::move(ok.error()));
    heads.push_back(part_head(boundary, part));
    // The 2 is the CR LF after the content. With a 40-byte boundary, a text part "content" holding
    // "hi" has a head of 94 bytes and adds 98, so together with the 46 closing bytes the body is
    // 144.
    total += heads.back().size() + (part.filename ? ok->file.size() : part.value.size()) + 2;
    checked.push_back(std::move(*ok));
  }
  // Checked before the body is allocated, so an oversized request costs no second copy of the
  // attachments.
  if (total > kMaxMultipartBytes) return std::unexpected(std::string(kBodyTooLargeText));

  std::string body;
  body.reserve(total);
  // Must write exactly what was counted above, in the caller's order; a change to either loop
  // needs the same change in the other.
  for (std::size_t i = 0; i < checked.size(); ++i) {
    body.append(heads[i]);
    const FeedbackPart& part = *checked[i].part;
    if (part.filename) {
      body.append(reinterpret_cast<const char*>(checked[i].file.data()), checked[i].file.size());
    } else {
      body.append(part.value);
    }
    body.append("\r\n");
  }
  // With no parts at all, this closing line is the whole body.
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

}  // namespace velmora::feedback_network
