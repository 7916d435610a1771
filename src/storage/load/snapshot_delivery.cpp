#include "storage/load/snapshot_delivery.hpp"

#include <utility>

#include "storage/database/store_access.hpp"
#include "storage/load/load_app_data.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::load {
namespace {

using snapshot::Json;

// The snapshot with the privacy status; `for_export` will choose the export permission over the
// unlocked notes once protected notes can be opened.
std::expected<snapshot::AppSnapshot, std::string> load_snapshot_with_privacy(AccountStore& store,
                                                                             bool /*for_export*/) {
  auto data = load_app_data(store);
  if (!data) return std::unexpected(storage_error_message(data.error()));
  data->privacy = neutral_privacy_status();
  return std::move(*data);
}

}  // namespace

Json neutral_privacy_status() {
  return Json{{"configured", false},
              {"allNotes", false},
              {"idleMinutes", 3},
              {"protectedIds", Json::array()},
              {"protectedGroupIds", Json::array()},
              {"unlockedGroupIds", Json::array()},
              {"inheritedGroupByNote", Json::object()},
              {"timelineNoteIds", Json::array()},
              {"unlockedIds", Json::array()},
              {"epoch", 0},
              {"blockedUntil", 0}};
}

void withhold_protected_notes(snapshot::AppSnapshot& data) {
  for (auto& category : data.categories) {
    if (!category.privacy_protected) continue;
    category.content.clear();
    category.privacy_locked = true;
    category.privacy_edit_token.reset();
    category.tag_ids.clear();
  }
}

std::expected<Json, std::string> load_snapshot_for_window(GuardedAccountSlot& account, std::string_view window_label) {
  std::expected<snapshot::AppSnapshot, std::string> data;
  {
    auto slot = lock_store_for_write(account);
    if (!slot) return std::unexpected(std::move(slot.error()));
    if (!(*slot)->store) return std::unexpected(std::string(kStoreUnavailableText));
    data = load_snapshot_with_privacy(*(*slot)->store, window_label == "export");
  }
  if (!data) return std::unexpected(std::move(data.error()));
  if (window_label != "main" && window_label != "export") withhold_protected_notes(*data);
  // The reply is a tree; parsing the writer's text is about twice as fast as building the ordered
  // tree and converting it, and gives exactly the writer's values.
  // The reply is the document as text, in the writer's own key order; the page parses it.
  return Json(snapshot::serialize_app_snapshot(*data));
}

}  // namespace velmora::storage::load
