/*
 * Makes new record ids and the default record of each kind. An id is 16 random bytes with the
 * version and variant bits set, written as hexadecimal text; fresh_record asks for one wherever a
 * record's field table calls for a new id.
 */
#include "storage/snapshot/record_defaults.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "lib/secure_random.hpp"

namespace velmora::storage::snapshot {
namespace {

std::array<std::uint8_t, 16> random_16() {
  std::array<std::uint8_t, 16> out{};
  // A short result counts as a failure too, so an id is not built from bytes left at zero.
  if (auto bytes = lib::secure_random_bytes(out.size()); bytes && bytes->size() == out.size()) {
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
  }
  // An id only has to be unique, not secret: should the system source ever fail, the library's
  // random device still gives unpredictable bytes rather than refusing to make a record.
  std::random_device device;
  // Each draw supplies four bytes, lowest first, so four draws fill the array.
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const auto word = device();
    for (std::size_t b = 0; b < 4; ++b) out[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return out;
}

}  // namespace

std::string new_record_id() {
  auto bytes = random_16();
  // The high half of the byte becomes 4 and the low half stays random: 0xAB turns into 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

TodoRecord default_todo_record() { return fresh_record<TodoRecord>(); }
CategoryRecord default_category_record() { return fresh_record<CategoryRecord>(); }
NoteRecord default_note_record() { return fresh_record<NoteRecord>(); }
TagRecord default_tag_color() { return fresh_record<TagRecord>(); }
TodoTemplate default_todo_template() { return fresh_record<TodoTemplate>(); }
QuickAddPreset default_quick_add_preset() { return fresh_record<QuickAddPreset>(); }
SavedFilter default_saved_filter() { return fresh_record<SavedFilter>(); }
AdvancedReminder default_advanced_reminder() { return fresh_record<AdvancedReminder>(); }

}  // namespace velmora::storage::snapshot
