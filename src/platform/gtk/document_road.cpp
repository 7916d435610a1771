#include "platform/gtk/document_road.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gtk/heap_trim.hpp"
#include "platform/gtk/scheme_requests.hpp"
#include "platform/gtk/window_labels.hpp"

namespace velmora::platform::gtk {
namespace {

constexpr gsize kReadChunk = 1 << 20;

// The whole body; WebKit hands it over from memory, so reading does not wait on anything.
// nullopt when it cannot be read.
std::optional<std::string> read_body(GInputStream* body) {
  std::string text;
  for (;;) {
    const std::size_t used = text.size();
    text.resize(used + kReadChunk);
    gsize got = 0;
    if (!g_input_stream_read_all(body, text.data() + used, kReadChunk, &got, nullptr, nullptr)) return std::nullopt;
    text.resize(used + got);
    if (got < kReadChunk) return text;
  }
}

std::optional<std::string> caller_label(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (view == nullptr) return std::nullopt;
  // The label comes from the content manager of the view that made the request, never from it.
  const char* label = window_label_of(webkit_web_view_get_user_content_manager(view));
  if (label == nullptr) return std::nullopt;
  return std::string(label);
}

}  // namespace

void serve_document_road(GtkShell::Impl& shell, WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  std::optional<std::string> text;
  if (body != nullptr) {
    text = read_body(body);
    g_object_unref(body);
  }
  if (method == nullptr || std::string_view(method) != "POST" || !text) {
    finish_not_found(request);
    return;
  }
  trim_heap_after_message(text->size());
  auto pending = std::make_shared<PendingRequest>(shell.main, request);
  const std::size_t sent = text->size();
  shell.on_document(std::move(*text), caller_label(request), [pending, sent](bool ok, std::string answer) {
    // A large document sent in (a save) is parsed and stored after the first trim: what that
    // freed is given back once the answer is out, however short the answer.
    trim_heap_after_message(std::max(sent, answer.size()));
    SchemeAnswer reply;
    reply.mime = ok ? "application/json; charset=utf-8" : "text/plain; charset=utf-8";
    reply.body = std::move(answer);
    reply.status = ok ? 200 : 500;
    reply.no_store = true;
    pending->finish(std::move(reply));
  });
}

}  // namespace velmora::platform::gtk
