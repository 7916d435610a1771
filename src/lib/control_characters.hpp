// Whether a UTF-8 text holds a control character: the C0 controls (U+0000–U+001F), DEL (U+007F)
// and the C1 controls (U+0080–U+009F, written C2 80 to C2 9F). Outside input that reaches a URL,
// a header or a folder name is refused when it does. Pure function, thread-safe.
#pragma once

#include <string_view>

namespace velmora::lib {

bool has_control_character(std::string_view text);

}  // namespace velmora::lib
