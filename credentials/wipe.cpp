/*
 * Zeroes memory through explicit_bzero, skipping null pointers and zero sizes.
 */
#include "credentials/wipe.hpp"

#include <cstring>

namespace pemblor::credentials {

void wipe(void* data, std::size_t size) noexcept {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}

}  // namespace pemblor::credentials
