// The document road: a page posts a bridge message to one path of the app's scheme, and the answer
// comes back as the response's body. Large documents then travel as bytes between the page and the
// program, and never become values of the program's script engine (see `DocumentHandler`).
// Main thread.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/shell_impl.hpp"

namespace velmora::platform::gtk {

// Answers a request for the road's path: a POST's body goes to the shell's document handler with
// the label of the window whose page sent it, and its reply finishes the request (200 with the
// answer, or 500 with the error text; never cached). Anything but a POST is not found.
void serve_document_road(GtkShell::Impl& shell, WebKitURISchemeRequest* request);

}  // namespace velmora::platform::gtk
