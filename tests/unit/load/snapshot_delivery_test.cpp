// The body of load_snapshot: the write guard's refusals, the privacy status it embeds, and the
// withholding of protected notes from windows other than the main and export windows.
#include <gtest/gtest.h>

#include <optional>

#include <fstream>

#include "storage/database/interrupted_restore.hpp"
#include "storage/database/store_access.hpp"
#include "storage/load/snapshot_delivery.hpp"
#include "tests/unit/load/load_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::load::testing {
namespace {

using snapshot::Json;

// Adds an account slot to the load fixture. A test first inserts its rows through the fixture and
// then calls mount, because store_ is empty afterwards.
class SnapshotDelivery : public LoadTest {
 protected:
  // Moves the fixture's store into the account slot.
  void mount(bool with_scope) {
    auto slot = account_.lock();
    // A failed assertion leaves only mount, not the calling test, which would go on with an
    // unmounted slot.
    ASSERT_TRUE(slot);
    (*slot)->store = std::move(*store_);
    // The store's contents now belong to the slot; this drops the moved-from object left behind.
    store_.reset();
    (*slot)->folder = root_ / "space";
    if (with_scope) (*slot)->scope = "p";
  }

  GuardedAccountSlot account_;
};

// The slot is built up step by step, and each refusal rests on the state left by the one before:
// no scope, then a scope without a store, then both with a restore pending.
TEST_F(SnapshotDelivery, RefusesWithTheGuardTextsAndReadsNothing) {
  EXPECT_EQ(load_snapshot_for_window(account_, "main").error(), kAccountDataLockedText);
  {
    // The inner block gives the lock back before load_snapshot_for_window needs the same slot.
    auto slot = account_.lock();
    (*slot)->scope = "p";  // a scope without a store
  }
  EXPECT_EQ(load_snapshot_for_window(account_, "main").error(), kStoreUnavailableText);

  mount(true);
  // The temporary stream closes at the end of this statement, so the marker is on disk before the
  // next call. Scope and store are both present now, which leaves the marker as the reason to
  // refuse.
  std::ofstream(root_ / "space" / kPendingRestoreMarker) << "x";
  EXPECT_EQ(load_snapshot_for_window(account_, "main").error(), kRestorePendingText);
}

TEST_F(SnapshotDelivery, DeliversTheSnapshotWithTheNeutralPrivacyStatus) {
  insert_category("c1", {{"content", q("secret?")}});
  sql("INSERT INTO app_settings VALUES(1,'{\"themeId\":\"x\"}')");
  mount(true);
  for (const char* window : {"main", "export", "note-1"}) {
    SCOPED_TRACE(window);
    auto text = load_snapshot_for_window(account_, window);
    ASSERT_OK(text);
    ASSERT_TRUE(text->is_string());
    // The reply is a JSON string whose text is itself a JSON document, so it has to be parsed once
    // more.
    const auto reply = std::optional<Json>(Json::parse(text->get<std::string>()));
    EXPECT_EQ((*reply)["schemaVersion"], 17);
    EXPECT_EQ((*reply)["privacy"], neutral_privacy_status());
    // The line above compares with the function that builds the status, so a field lost there
    // would go unnoticed. The fixed count catches it.
    EXPECT_EQ((*reply)["privacy"].size(), 11u);
    // No synchronisation state was stored, and the revision is still added to the stored settings,
    // as 0.
    EXPECT_EQ((*reply)["settings"], (Json{{"themeId", "x"}, {"cloudSyncRevision", 0}}));
    ASSERT_EQ((*reply)["categories"].size(), 1u);
    // Nothing is protected yet, so every window sees the content.
    EXPECT_EQ((*reply)["categories"][0]["content"], "secret?");
  }
}

TEST(WithholdProtectedNotes, LocksAndEmptiesOnlyProtectedNotesKeepingTheirTitles) {
  snapshot::AppSnapshot data;
  snapshot::CategoryRecord open_note, protected_note;
  open_note.content = "visible";
  open_note.tag_ids = {"t"};
  protected_note.title = "diary";
  protected_note.content = "sealed";
  protected_note.privacy_protected = true;
  protected_note.privacy_edit_token = "token";
  protected_note.tag_ids = {"t"};
  protected_note.float_left = 4.0;
  data.categories = {open_note, protected_note};

  withhold_protected_notes(data);
  EXPECT_EQ(data.categories[0], open_note);
  // Starting from a copy and changing four fields makes the comparison cover the whole record: the
  // title, the protected flag and the position of 4.0 must survive unchanged.
  snapshot::CategoryRecord expected = protected_note;
  expected.content.clear();
  expected.privacy_locked = true;
  expected.privacy_edit_token.reset();
  expected.tag_ids.clear();
  EXPECT_EQ(data.categories[1], expected);
}

}  // namespace
}  // namespace velmora::storage::load::testing
