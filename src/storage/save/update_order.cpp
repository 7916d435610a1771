/*
 * Decides whether one timestamp is at or after another; a tie counts as yes, so 10:00+08:00
 * against 02:00Z passes.
 */
#include "storage/save/update_order.hpp"

#include "lib/local_time.hpp"

namespace velmora::storage::save {

bool updated_not_earlier(std::string_view incoming, std::string_view stored) {
  const auto incoming_at = lib::parse_rfc3339(incoming);
  const auto stored_at = lib::parse_rfc3339(stored);
  if (incoming_at && stored_at) return *incoming_at >= *stored_at;
  return incoming >= stored;
}

}  // namespace velmora::storage::save
