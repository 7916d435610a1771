/*
 * Escapes in a single pass, so the "&" of an inserted entity is not escaped again, while text that
 * already holds "&lt;" becomes "&amp;lt;".
 */
#include "platform/desktop/notification_markup.hpp"

namespace velmora::platform::desktop {

std::string escape_body_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace velmora::platform::desktop
