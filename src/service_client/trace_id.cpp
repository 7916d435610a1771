#include "service_client/trace_id.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "lib/secure_random.hpp"
#include "lib/uuid.hpp"

namespace velmora::service_client {

std::string new_trace_id() {
  std::array<std::uint8_t, 16> bytes{};
  if (auto random = lib::secure_random_bytes(bytes.size()); random && random->size() == bytes.size()) {
    std::copy(random->begin(), random->end(), bytes.begin());
  } else {
    // A trace id only has to tell requests apart; when the system's source fails, any source does.
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
  }
  std::string text = lib::uuid_v4_text(bytes);
  std::erase(text, '-');
  return text;
}

}  // namespace velmora::service_client
