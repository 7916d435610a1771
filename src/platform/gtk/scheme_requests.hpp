// Answers to requests of the web context's URI schemes. Main thread, except PendingRequest::finish.
#pragma once

#include <atomic>
#include <optional>

#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/main_thread.hpp"

namespace velmora::platform::gtk {

void finish_not_found(WebKitURISchemeRequest* request);
// The answer's status with the body (handed over, not copied), its type (as content type and as a
// header, which fetch() reads), the policy header when there is one, no-store when asked, and a
// CORS header.
void finish_with_answer(WebKitURISchemeRequest* request, SchemeAnswer answer);

// A request answered later from any thread: finishing hands the answer to the main thread.
// Dropped unanswered, it answers not found.
class PendingRequest {
 public:
  PendingRequest(MainThread& main, WebKitURISchemeRequest* request);
  ~PendingRequest();
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Only the first call counts.
  void finish(std::optional<SchemeAnswer> answer);

 private:
  MainThread& main_;
  std::atomic<WebKitURISchemeRequest*> request_;
};

}  // namespace velmora::platform::gtk
