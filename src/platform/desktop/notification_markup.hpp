// Notification servers that announce "body-markup" read a notification's body as a small markup
// language: text meant literally must have its markup characters escaped, or "<b>" turns bold and
// a stray "&" loses the whole body.
#pragma once

#include <string>
#include <string_view>

namespace velmora::platform::desktop {

// "&", "<", ">", "'" and '"' as their entities; every other byte unchanged.
std::string escape_body_markup(std::string_view text);

}  // namespace velmora::platform::desktop
