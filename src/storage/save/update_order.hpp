// Whether an edit of a protected note is at least as recent as the stored note, by their `updatedAt`
// texts. The web UI writes UTC ("...Z") while stored times may carry a local offset ("+08:00"), so
// the texts are compared as the instants they name; only when one of them is not an RFC 3339 time
// does the plain text comparison decide, as nothing better is known about it.
//
// Threading: pure, callable from any thread.
#pragma once

#include <string_view>

namespace velmora::storage::save {

bool updated_not_earlier(std::string_view incoming, std::string_view stored);

}  // namespace velmora::storage::save
