#include "storage/snapshot/record_defaults.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "lib/secure_random.hpp"
#include "lib/uuid.hpp"

namespace velmora::storage::snapshot {
namespace {

std::array<std::uint8_t, 16> random_16() {
  std::array<std::uint8_t, 16> out{};
  if (auto bytes = lib::secure_random_bytes(out.size()); bytes && bytes->size() == out.size()) {
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
  }
  // An id only has to be unique, not secret: should the system source ever fail, the library's
  // random device still gives unpredictable bytes rather than refusing to make a record.
  std::random_device device;
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const auto word = device();
    for (std::size_t b = 0; b < 4; ++b) out[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return out;
}

}  // namespace

std::string new_record_id() { return lib::uuid_v4_text(random_16()); }

TodoRecord default_todo_record() {
  TodoRecord r;
  r.id = new_record_id();
  r.created_at = now_text();
  return r;
}

CategoryRecord default_category_record() {
  CategoryRecord r;
  r.id = new_record_id();
  r.created_at = now_text();
  r.updated_at = r.created_at;
  return r;
}

NoteRecord default_note_record() {
  NoteRecord r;
  r.id = new_record_id();
  r.created_at = now_text();
  r.updated_at = r.created_at;
  return r;
}

TagRecord default_tag_color() {
  TagRecord r;
  r.id = new_record_id();
  return r;
}

TodoTemplate default_todo_template() {
  TodoTemplate r;
  r.id = new_record_id();
  r.created_at = now_text();
  r.updated_at = r.created_at;
  return r;
}

QuickAddPreset default_quick_add_preset() {
  QuickAddPreset r;
  r.id = new_record_id();
  r.created_at = now_text();
  r.updated_at = r.created_at;
  return r;
}

SavedFilter default_saved_filter() {
  SavedFilter r;
  r.id = new_record_id();
  r.created_at = now_text();
  r.updated_at = r.created_at;
  return r;
}

AdvancedReminder default_advanced_reminder() {
  AdvancedReminder r;
  r.id = new_record_id();
  r.remind_at = now_text();
  r.created_at = r.remind_at;
  r.updated_at = r.remind_at;
  return r;
}

}  // namespace velmora::storage::snapshot
