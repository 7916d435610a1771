/*
 * Exercises the step that turns a feedback call from a window into an outgoing HTTP request:
 * check_feedback_call takes the window's name, the call and a multipart boundary, and yields
 * either a request or an error text. The tests pin the exact multipart bytes, the order in which
 * checks answer, the size limits at their edges and the timeouts. Separate tests feed JSON to
 * read_feedback_parts and try the boundary format. The helpers at the top build parts and calls,
 * and since the boundary is an argument, the expected body can be written out literally.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedback_network/feedback_request.hpp"
#include "feedback_network/feedback_texts.hpp"
#include "lib/base64.hpp"

namespace velmora::feedback_network {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// A fixed boundary makes the whole body predictable. It has to keep to the format that
// is_multipart_boundary accepts, which the last test confirms.
constexpr std::string_view kBoundary = "pemblor-0123456789abcdef0123456789abcdef";

// The count is the size after decoding, because the attachment limit is tested on decoded bytes:
// 2,097,152 bytes become 2,796,204 characters of Base64. The fill value is arbitrary, only the
// length matters to the callers.
std::string base64_of(std::size_t bytes, std::uint8_t fill = 0x5a) {
  return lib::base64_encode(std::vector<std::uint8_t>(bytes, fill));
}

// Leaves file name and MIME type unset, and a part without a file name is handled as a text field.
FeedbackPart text_part(std::string name, std::string value) { return {std::move(name), std::move(value), {}, {}}; }
// The value is Base64 text, not raw bytes. The name is fixed because a file part under another
// name is refused, as the row with "file" shows.
FeedbackPart file_part(std::string filename, std::string mime, std::string base64) {
  return {"attachment", std::move(base64), std::move(filename), std::move(mime)};
}

// The plain body stays unset, since a call that carries both a body and parts is refused for its
// shape.
FeedbackCall post_parts(std::vector<FeedbackPart> parts) {
  return FeedbackCall{"/v1/feedback", "POST", std::nullopt, std::move(parts), "Bearer t", "key-1"};
}

TEST(MultipartBody, IsByteExact) {
  // CR LF, a zero and 0xff would expose code that handles the file as text, stops at a zero byte
  // or re-encodes it.
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x00, 0xff};
  auto request = check_feedback_call(
      "main", post_parts({text_part("metadata", R"({"title":"标题"})"), file_part("截图 1.png", "image/png", lib::base64_encode(png))}),
      kBoundary);
  // The streamed message is evaluated only when the assertion fails, so error() is never read from
  // a request that succeeded.
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->content_type, "multipart/form-data; boundary=pemblor-0123456789abcdef0123456789abcdef");
  // The attachment must appear decoded, and only the last boundary ends in two hyphens. The text
  // field carries no Content-Type line, and the file name stays plain UTF-8. Building the string
  // from the iterator range keeps the zero byte, which a C string would cut off.
  const std::string want =
      "--pemblor-0123456789abcdef0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"metadata\"\r\n"
      "\r\n"
      "{\"title\":\"标题\"}\r\n"
      "--pemblor-0123456789abcdef0123456789abcdef\r\n"
      "Content-Disposition: form-data; name=\"attachment\"; filename=\"截图 1.png\"\r\n"
      "Content-Type: image/png\r\n"
      "\r\n" +
      std::string(png.begin(), png.end()) +
      "\r\n"
      "--pemblor-0123456789abcdef0123456789abcdef--\r\n";
  EXPECT_EQ(request->body, want);
  EXPECT_TRUE(request->post);
  EXPECT_EQ(request->idempotency_key, "key-1");
}

struct CheckCase {
  const char* name;
  std::string window;
  FeedbackCall call;
  std::string want;  // empty: accepted
};

// Rows with two defects fix the order of the checks: "Token" with an empty key must report the
// authorization, and a GIF on top of three full files must report its type, not the total size.
TEST(FeedbackCallChecks, FirstFailingCheckAnswersInOrder) {
  // Exactly the largest attachment accepted; one byte more is refused in a row of its own.
  const std::string png_2mib = base64_of(2097152);
  const std::vector<FeedbackPart> three_big{file_part("a.png", "image/png", png_2mib),
                                            file_part("b.png", "image/png", png_2mib),
                                            file_part("c.png", "image/png", png_2mib)};
  // Takes the list by value, so three_big stays unchanged for the next row that extends it.
  auto with = [](std::vector<FeedbackPart> parts, FeedbackPart extra) {
    parts.push_back(std::move(extra));
    return parts;
  };
  const FeedbackCall get_list{"/v1/feedback", "GET", std::nullopt, std::nullopt, "Bearer t", std::nullopt};
  // Each row starts from a copy of the valid GET, so a refusal can only come from the fields that
  // the row changes.
  auto changed = [&](auto change) {
    FeedbackCall call = get_list;
    change(call);
    return call;
  };
  // The size rows sit on both sides of a limit. For the JSON body the two quotes count: 65,534
  // letters make 65,536 bytes and pass, 65,535 make 65,537 and fail. Four full files are each
  // within their own limit, so only their sum of 8,388,608 bytes can be refused, while three with
  // 6,291,456 pass. Five parts are too many however small they are.
  const std::vector<CheckCase> cases{
      {"valid GET", "main", get_list, ""},
      {"settings window", "settings", get_list, kNotAllowedText},
      {"window before path", "note-1", changed([](auto& c) { c.path = "/v1/other"; }), kNotAllowedText},
      {"messages by GET", "main", changed([](auto& c) { c.path = "/v1/feedback/fb1/messages"; }), kNotAllowedText},
      {"lower-case bearer", "main", changed([](auto& c) { c.authorization = "bearer t"; }), kBadAuthorizationText},
      {"authorization before key", "main",
       changed([](auto& c) { c.authorization = "Token"; c.idempotency_key = ""; }), kBadAuthorizationText},
      {"empty key", "main", changed([](auto& c) { c.idempotency_key = ""; }), kBadIdempotencyKeyText},
      {"GET with body", "main", changed([](auto& c) { c.body = "{}"; }), kBadShapeText},
      {"GET with parts", "main", changed([](auto& c) { c.parts = std::vector<FeedbackPart>{}; }), kBadShapeText},
      {"POST with both", "main",
       changed([](auto& c) { c.method = "POST"; c.body = "{}"; c.parts = std::vector<FeedbackPart>{}; }), kBadShapeText},
      {"status with JSON", "main",
       changed([](auto& c) { c.method = "POST"; c.path = "/v1/feedback/fb1/status"; c.body = R"({"status":"resolved"})"; }), ""},
      {"POST without body", "main", changed([](auto& c) { c.method = "POST"; }), ""},
      {"body not JSON", "main", changed([](auto& c) { c.method = "POST"; c.body = "resolved"; }), kBadJsonBodyText},
      {"body 65,537 bytes", "main",
       changed([](auto& c) { c.method = "POST"; c.body = "\"" + std::string(65535, 'x') + "\""; }), kBadJsonBodyText},
      {"body 65,536 bytes", "main",
       changed([](auto& c) { c.method = "POST"; c.body = "\"" + std::string(65534, 'x') + "\""; }), ""},
      {"five small parts", "main", post_parts(std::vector<FeedbackPart>(5, text_part("content", "x"))), kTooManyPartsText},
      {"slash in file name", "main", post_parts({file_part("a/b.png", "image/png", "AAAA")}), kBadFileNameText},
      {"backslash in file name", "main", post_parts({file_part("a\\b.png", "image/png", "AAAA")}), kBadFileNameText},
      {"quote in file name", "main", post_parts({file_part("a\".png", "image/png", "AAAA")}), kBadFileNameText},
      {"empty file name", "main", post_parts({file_part("", "image/png", "AAAA")}), kBadFileNameText},
      {"241-byte file name", "main", post_parts({file_part(std::string(241, 'n'), "image/png", "AAAA")}), kBadFileNameText},
      {"file not named attachment", "main", post_parts({{"file", "AAAA", "a.png", "image/png"}}), kBadFileNameText},
      {"GIF", "main", post_parts({file_part("a.gif", "image/gif", "AAAA")}), kUnsupportedMimeText},
      {"no mime", "main", post_parts({{"attachment", "AAAA", "a.png", std::nullopt}}), kUnsupportedMimeText},
      {"text field name", "main", post_parts({text_part("attachment", "x")}), kTextTooLargeText},
      {"text field 65,537 bytes", "main", post_parts({text_part("content", std::string(65537, 'x'))}), kTextTooLargeText},
      {"Base64 text too long", "main", post_parts({file_part("a.png", "image/png", std::string(3145732, 'A'))}),
       kAttachmentTooLargeText},
      {"not Base64", "main", post_parts({file_part("a.png", "image/png", "AA A")}), kBadEncodingText},
      {"2,097,152 bytes", "main", post_parts({file_part("a.png", "image/png", png_2mib)}), ""},
      {"2,097,153 bytes", "main", post_parts({file_part("a.png", "image/png", base64_of(2097153))}), kAttachmentTooLargeText},
      {"three full files", "main", post_parts(three_big), ""},
      {"four full files", "main", post_parts(with(three_big, file_part("d.webp", "image/webp", png_2mib))), kBodyTooLargeText},
      {"a bad part before the total", "main", post_parts(with(three_big, file_part("d.gif", "image/gif", png_2mib))),
       kUnsupportedMimeText},
  };
  for (const auto& c : cases) {
    auto request = check_feedback_call(c.window, c.call, kBoundary);
    if (c.want.empty()) {
      EXPECT_TRUE(request) << c.name << ": " << request.error();
    } else {
      // Substituting a word for the missing error lets a wrongly accepted call show up as a plain
      // mismatch, without reading error() from a success.
      EXPECT_EQ(request ? std::string("accepted") : request.error(), c.want) << c.name;
    }
  }
}

TEST(FeedbackCallChecks, JsonBodyAndTimeOuts) {
  auto status = check_feedback_call(
      "main", {"/v1/feedback/fb1/status", "POST", R"({"status":"resolved"})", std::nullopt, "Bearer t", std::nullopt},
      kBoundary);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->content_type, "application/json");
  EXPECT_EQ(status->body, R"({"status":"resolved"})");
  EXPECT_EQ(status->timeout, 25s);

  // The events route can hold its answer for the 25 seconds asked for in the query, so its timeout
  // has to be longer than the plain 25 seconds of the status call.
  auto events = check_feedback_call(
      "main", {"/v1/feedback/events?after=c1&wait=25", "GET", std::nullopt, std::nullopt, "Bearer t", std::nullopt},
      kBoundary);
  ASSERT_TRUE(events) << events.error();
  EXPECT_FALSE(events->content_type);
  EXPECT_GT(events->timeout, 25s) << "the answer may be held for the whole wait";
}

TEST(FeedbackParts, ReaderRefusesUnknownKeys) {
  // A null file name counts as absent, so the first part is read as a text field.
  auto parts = read_feedback_parts(Json::array({Json{{"name", "metadata"}, {"value", "{}"}, {"filename", nullptr}},
                                                Json{{"name", "attachment"}, {"value", "AAAA"}, {"filename", "a.png"},
                                                     {"mime", "image/png"}}}));
  ASSERT_TRUE(parts) << parts.error();
  EXPECT_FALSE((*parts)[0].filename);
  EXPECT_EQ((*parts)[1].mime, "image/png");

  // Both required fields are present here, which leaves the extra key as the only reason to
  // refuse.
  EXPECT_EQ(read_feedback_parts(Json::array({Json{{"name", "content"}, {"value", "x"}, {"size", 1}}})).error(),
            "unknown field `size`, expected one of `name`, `value`, `filename`, `mime`");
  EXPECT_EQ(read_feedback_parts(Json::array({Json{{"value", "x"}}})).error(), "missing field `name`");
  EXPECT_EQ(read_feedback_parts(Json::array({"x"})).error(), "invalid type: string \"x\", expected struct Part");
  EXPECT_EQ(read_feedback_parts(Json::object()).error(), "invalid type: map, expected a sequence");
}

TEST(MultipartBoundary, PrefixAnd32LowercaseHexDigits) {
  EXPECT_TRUE(is_multipart_boundary(kBoundary));
  EXPECT_FALSE(is_multipart_boundary("pemblor-0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(is_multipart_boundary("pemblor-0123456789abcdef0123456789abcde"));
  // "boundary" is as long as the real prefix, eight characters, so the total length is right and
  // only the prefix can fail.
  EXPECT_FALSE(is_multipart_boundary("boundary0123456789abcdef0123456789abcdef"));
}

}  // namespace
}  // namespace velmora::feedback_network
