/*
 * Turns a SchemeAnswer, or its absence, into a WebKit response. PendingRequest carries a request
 * across threads: its atomic pointer decides who answers, and the winner posts a task that answers
 * and releases the request on the main thread.
 */
#include "platform/gtk/scheme_requests.hpp"

#include <string>
#include <utility>

#include <libsoup/soup.h>

namespace velmora::platform::gtk {

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_with_answer(WebKitURISchemeRequest* request, SchemeAnswer answer) {
  // The string moves to the heap before data() is taken, since moving a short string can change
  // its address. The GBytes then reads it in place and deletes it with its last reference, which
  // may come after this function returns.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  webkit_uri_scheme_response_set_status(response, answer.status, soup_status_get_phrase(answer.status));
  webkit_uri_scheme_response_set_content_type(response, answer.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.mime.c_str());
  if (answer.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
  }
  if (answer.no_store) soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

PendingRequest::PendingRequest(MainThread& main, WebKitURISchemeRequest* request)
    : main_(main), request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

PendingRequest::~PendingRequest() { finish(std::nullopt); }

void PendingRequest::finish(std::optional<SchemeAnswer> answer) {
  // Of several threads finishing at once, only one gets the pointer; the rest see null and return.
  // This also makes the destructor's call harmless after an answer.
  WebKitURISchemeRequest* request = request_.exchange(nullptr);
  if (request == nullptr) return;
  // The task captures the request and not this object, so the PendingRequest may be destroyed
  // before the task runs.
  main_.post([request, answer = std::move(answer)]() mutable {
    if (answer) {
      finish_with_answer(request, std::move(*answer));
    } else {
      finish_not_found(request);
    }
    g_object_unref(request);
  });
}

}  // namespace velmora::platform::gtk
