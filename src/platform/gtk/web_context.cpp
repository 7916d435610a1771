// The shared web context: website data under the app's folders, the URI schemes, automation.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gtk/document_road.hpp"
#include "platform/gtk/page_rules.hpp"
#include "platform/gtk/scheme_requests.hpp"
#include "platform/gtk/service_trust.hpp"
#include "platform/gtk/shell_impl.hpp"

namespace velmora::platform::gtk {

namespace {

// Drives only the security settings in create_web_context; the handlers are registered there one
// by one, so a new scheme needs an entry in both places.
constexpr const char* kSchemes[] = {"velmora", "note-image", "note-export-image"};

void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Only the origin velmora://app serves pages.
  if (uri == nullptr || path == nullptr || !is_app_page(uri)) {
    finish_not_found(request);
    return;
  }
  // Tested before serve_app: while on_document is set, a request for this path does not reach
  // serve_app.
  if (shell->on_document && path == shell->document_path) {
    serve_document_road(*shell, request);
    return;
  }
  if (!shell->config.serve_app) {
    finish_not_found(request);
    return;
  }
  auto answer = shell->config.serve_app(path);
  if (!answer) {
    finish_not_found(request);
    return;
  }
  finish_with_answer(request, std::move(*answer));
}

void answer_later(GtkShell::Impl& shell, const AsyncSchemeHandler& handler, WebKitURISchemeRequest* request) {
  if (!handler) {
    finish_not_found(request);
    return;
  }
  // The callback shares ownership of the pending request, so it lives for as long as the handler
  // keeps the callback, even after this function has returned.
  auto pending = std::make_shared<PendingRequest>(shell.main, request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  handler(uri ? uri : "", [pending](std::optional<SchemeAnswer> answer) { pending->finish(std::move(answer)); });
}

void on_note_image_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  answer_later(*shell, shell->config.note_image, request);
}

void on_note_export_image_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  answer_later(*shell, shell->config.note_export_image, request);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  if (!shell->automation_main_handed) {
    // The flag is set only when the main window is found. If it does not exist yet, this request
    // gets a window of its own and a later one can still receive "main".
    if (WebWindow* main = shell->find("main")) {
      shell->automation_main_handed = true;
      return main->view;
    }
  }
  // WebDriver's "new window": a window of its own on the entry page.
  WindowOptions options;
  // Counts up before use, so the first label is "automation-1". The number is not reused when
  // creating the window fails.
  options.label = "automation-" + std::to_string(++shell->automation_windows);
  options.page = "index.html";
  options.title = options.label;
  if (!shell->create_window_now(options)) return nullptr;
  // create_window_now reports only a status, so the new window is looked up by its label.
  WebWindow* window = shell->find(options.label);
  return window ? window->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that cannot be read stay 0: "2.5" gives 2, 5, 0, and "1.4.2-beta" gives 1, 4, 2.
  std::sscanf(shell->config.application_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->config.application_name.c_str());
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), shell);
}

}  // namespace

// The caller owns the returned context. The address of `shell` goes into the scheme and signal
// handlers without a reference or a destroy notifier, so the shell must stay in place for as long
// as they can run.
WebKitWebContext* create_web_context(GtkShell::Impl& shell) {
  const std::string data = shell.config.website_data_folder.native();
  const std::string cache = shell.config.website_cache_folder.native();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager.
  g_object_unref(manager);
  // Every page is the app's own, served from memory: no page to go back to, nothing worth caching.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(context, "velmora", on_app_scheme_request, &shell, nullptr);
  webkit_web_context_register_uri_scheme(context, "note-export-image", on_note_export_image_request, &shell, nullptr);
  webkit_web_context_register_uri_scheme(context, "note-image", on_note_image_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : kSchemes) {
    // Secure puts the scheme on a level with https, so secure pages may load from it without
    // counting as mixed content. CORS-enabled lets pages request it across origins, still subject
    // to the CORS checks.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  trust_service_certificates(context, shell.config.service_hosts, shell.config.service_ca_bundle);

  if (shell.config.automation) {
    // WebKit lets only one context at a time allow automation.
    webkit_web_context_set_automation_allowed(context, TRUE);
    // First link of a chain: the started session gets the application's name and version, then its
    // own "create-web-view" handler, which hands out the views.
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  return context;
}

}  // namespace velmora::platform::gtk
