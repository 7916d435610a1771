/*
 * Checks the steps that lead from a user to an account's folder. resolve_profile_id turns a QA
 * subject or the signed-in account into a hashed id; locate_account_profile and
 * create_account_profile then map that id to a folder under profiles, or to the custom path named
 * in a pointer file. The .owner file in the folder ties it to one id, and verify_profile_owner
 * compares the two. Failures are told apart by their error text, so the tests compare exact
 * messages.
 */
#include "account_spaces/markers.hpp"
#include "account_spaces/profile_folders.hpp"
#include "storage/database/profile_id.hpp"
#include "tests/unit/account_spaces/space_fixture.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::SpaceTest;
using testing::write_file;

// The id is captured by value, so the returned function stays valid after the argument is gone.
SignedInAccountId signed_in(std::string id) {
  return [id] { return std::expected<std::string, std::string>(id); };
}

SignedInAccountId nobody() {
  return [] { return std::expected<std::string, std::string>(std::unexpected(std::string("未登录"))); };
}

TEST(ResolveProfileId, QaSubjectRules) {
  struct Case {
    std::optional<std::string> subject;
    std::string expected;  // the key hashed, or the error text
    bool ok;
  };
  const std::string longest(128, 'a');
  // nobody() is passed for each row, so falling back to the account would show up as its 未登录
  // error. Trimming comes before the control-character check, or the newline after alice would be
  // refused. 128 letters pass and 129 fail; U+0085 and 0x7f are refused as control characters,
  // while the Chinese name passes.
  const Case cases[] = {
      {"  alice\n", "qa:alice", true},
      {longest, "qa:" + longest, true},
      {std::string(129, 'a'), kQaSubjectInvalidText, false},
      {"al\tice", kQaSubjectInvalidText, false},
      {"al\xc2\x85ice", kQaSubjectInvalidText, false},
      {"al\x7fice", kQaSubjectInvalidText, false},
      {"张三", "qa:张三", true},
      {"", kQaSubjectMissingText, false},
      {"   ", kQaSubjectMissingText, false},
      {std::nullopt, kQaSubjectMissingText, false},
  };
  for (const auto& c : cases) {
    auto got = resolve_profile_id(c.subject, /*qa_build=*/true, nobody());
    if (c.ok) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, storage::profile_id(c.expected));
    } else {
      ASSERT_FALSE(got) << c.subject.value_or("<none>");
      EXPECT_EQ(got.error(), c.expected);
    }
  }
}

TEST(ResolveProfileId, ReleaseBuildUsesOnlyTheSignedInAccount) {
  EXPECT_EQ(resolve_profile_id(std::nullopt, false, signed_in("u-1")).value(), storage::profile_id("u-1"));
  // A subject that is merely present is refused in a release build, even an empty one; only
  // nullopt reaches the account.
  EXPECT_EQ(resolve_profile_id(std::string(), false, signed_in("u-1")).error(), kQaSubjectRefusedText);
  EXPECT_EQ(resolve_profile_id(std::string("alice"), false, signed_in("u-1")).error(), kQaSubjectRefusedText);
  EXPECT_EQ(resolve_profile_id(std::nullopt, false, nobody()).error(), "未登录");
}

using MarkerTest = SpaceTest;

TEST_F(MarkerTest, WrittenOnceAndNeverChanged) {
  const auto path = root_ / ".legacy-data-owner";
  ASSERT_TRUE(write_account_marker(path, "abc"));
  EXPECT_EQ(read_file(path), "abc");
  // The added newline makes a rewrite visible: if the marker were written again, the newline would
  // be gone.
  write_file(path, "abc\n");
  EXPECT_TRUE(write_account_marker(path, "abc"));  // same value, trimmed: nothing written
  EXPECT_EQ(read_file(path), "abc\n");
  EXPECT_EQ(write_account_marker(path, "xyz").error(), kMarkerConflictText);
  EXPECT_EQ(read_file(path), "abc\n");
  EXPECT_EQ(write_account_marker(root_ / "missing" / "m", "v").error(), kMarkerPathInvalidText);
  // A directory at the marker's path is reported as unreadable and is not taken for a missing
  // marker.
  fs::create_directory(root_ / "dir-marker");
  EXPECT_EQ(write_account_marker(root_ / "dir-marker", "v").error(), kMarkerUnreadableText);
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-")) << entry.path();
  }
}

class ProfileFolderTest : public SpaceTest {
 protected:
  const std::string id_ = storage::profile_id("u-1");
  fs::path pointer() const { return root_ / "profile-locations" / (id_ + ".txt"); }
};

TEST_F(ProfileFolderTest, OwnerCheckTrimsAndRefusesOthers) {
  const auto folder = root_ / "space";
  EXPECT_EQ(verify_profile_owner(folder, id_).error(), kOwnerMissingText);
  write_file(folder / ".owner", id_ + "\n");
  EXPECT_TRUE(verify_profile_owner(folder, id_));
  write_file(folder / ".owner", storage::profile_id("u-2"));
  EXPECT_EQ(verify_profile_owner(folder, id_).error(), kOwnerMismatchText);
}

TEST_F(ProfileFolderTest, DefaultLocationNeedNotExist) {
  EXPECT_EQ(locate_account_profile(root_, id_).value(), root_ / "profiles" / id_);
}

TEST_F(ProfileFolderTest, CustomLocationIsCheckedAndNeverCreated) {
  const auto custom = root_ / "elsewhere";
  // The steps below meet one condition at a time, so each refusal has its own cause: the folder,
  // then velmora.db, then the owner. An empty velmora.db is enough here, since the location is
  // accepted once the owner matches.
  write_file(pointer(), "  " + custom.string() + "\n");
  EXPECT_EQ(locate_account_profile(root_, id_).error(), kCustomLocationInvalidText);  // missing folder
  fs::create_directories(custom);
  EXPECT_EQ(locate_account_profile(root_, id_).error(), kCustomLocationInvalidText);  // no database
  write_file(custom / "velmora.db", "");
  write_file(custom / ".owner", storage::profile_id("u-2"));
  EXPECT_EQ(locate_account_profile(root_, id_).error(), kCustomLocationInvalidText);  // other owner
  // Creating does not fall back to the default location when the pointer's target is refused; the
  // absent profiles folder confirms it.
  EXPECT_EQ(create_account_profile(root_, id_, *keychain_).error(), kCustomLocationInvalidText);
  EXPECT_FALSE(fs::exists(root_ / "profiles"));
  write_file(custom / ".owner", id_ + "\r\n");
  EXPECT_EQ(locate_account_profile(root_, id_).value(), custom);

  fs::remove(pointer());
  fs::create_directory(pointer());  // a pointer that cannot be read as a file
  EXPECT_EQ(locate_account_profile(root_, id_).error(), kCustomLocationUnreadableText);
}

TEST_F(ProfileFolderTest, CreatesAnOwnerMarkedSpaceThroughATemporaryFolder) {
  auto folder = create_account_profile(root_, id_, *keychain_);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, root_ / "profiles" / id_);
  EXPECT_EQ(read_file(*folder / ".owner"), id_);
  EXPECT_TRUE(fs::is_regular_file(*folder / "velmora.db"));
  // No working folder may remain under profiles once creation has succeeded.
  for (const auto& entry : fs::directory_iterator(root_ / "profiles")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".creating-")) << entry.path();
  }
  // An existing space is returned as it is, after its owner check.
  EXPECT_EQ(create_account_profile(root_, id_, *keychain_).value(), *folder);
  write_file(*folder / ".owner", storage::profile_id("u-2"));
  EXPECT_EQ(create_account_profile(root_, id_, *keychain_).error(), kOwnerMismatchText);
}

}  // namespace
}  // namespace velmora::account_spaces
