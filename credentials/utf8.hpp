// Strict UTF-8 validation (no overlong forms, no surrogates, nothing above U+10FFFF).
// Pure; safe from any thread.
#pragma once

#include <string_view>

namespace pemblor::credentials {

bool is_valid_utf8(std::string_view text);

}  // namespace pemblor::credentials
