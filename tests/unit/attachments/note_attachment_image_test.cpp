// Reading a stored note image: the limits of stored images, and sealed images opened with their
// attachment id.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "attachments/note_attachment_image.hpp"
#include "backup/pending_restore.hpp"
#include "privacy/privacy_messages.hpp"
#include "privacy/private_envelope.hpp"
#include "storage/database/open_database.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::attachments {
namespace {

using storage::AccountStore;
using storage::testing::TempFolderTest;

// Opens a real database in a temporary folder with one note in it. insert writes attachment rows
// with plain SQL, so a test can store rows that break the limits and see how the reader treats
// them.
class NoteAttachmentImageTest : public TempFolderTest {
 protected:
  void SetUp() override {
    // The base class goes first because the folder under root_ is needed to open the database.
    TempFolderTest::SetUp();
    auto opened = storage::open_database(root_ / "space", backup::restore_rollback(keychain_));
    ASSERT_OK(opened);
    store_.emplace(std::move(*opened));
    // insert files each attachment under category n1, and this is the row that id names.
    run("INSERT INTO categories(id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_width,"
        "float_height,is_float_pinned,is_archived) VALUES('n1','便签',0,0,'','t','t',0,320,240,0,0)");
  }

  void run(const std::string& sql) { ASSERT_OK(store_->connection.exec(sql)) << sql; }

  // byte_size is the size written in the row and may differ from the real length of data. Left
  // out, it is data.size(), which is 7 for png_.
  void insert(const std::string& id, const std::string& mime, std::int64_t width, std::int64_t height,
              const std::vector<std::uint8_t>& data, std::optional<std::int64_t> byte_size = std::nullopt) {
    auto statement = store_->connection.prepare(
        "INSERT INTO note_attachments(id,category_id,file_name,mime_type,byte_size,width,height,data,created_at) "
        "VALUES(?1,'n1','a.png',?2,?3,?4,?5,?6,'2026-12-17T00:00:00+08:00')");
    ASSERT_OK(statement);
    ASSERT_OK(statement->bind_text(1, id));
    ASSERT_OK(statement->bind_text(2, mime));
    ASSERT_OK(statement->bind_int64(3, byte_size.value_or(static_cast<std::int64_t>(data.size()))));
    ASSERT_OK(statement->bind_int64(4, width));
    ASSERT_OK(statement->bind_int64(5, height));
    ASSERT_OK(statement->bind_blob(6, data));
    ASSERT_OK(statement->run());
  }

  // Empty until SetUp has opened the database, since an AccountStore comes only from a successful
  // open.
  std::optional<AccountStore> store_;
  // Seven bytes with a zero in the fifth place: a read that stopped at the zero would return only
  // four.
  const std::vector<std::uint8_t> png_{0x89, 'P', 'N', 'G', 0x00, 0x0d, 0xff};
};

TEST_F(NoteAttachmentImageTest, PlainAndSealedImagesReadBackAsStored) {
  insert("plain", "image/png", 10, 10, png_);
  // Sealed under the same id the row gets below; the reader uses the row's id to open it.
  auto sealed = privacy::seal_private_image(keychain_, png_, "sealed");
  ASSERT_OK(sealed);
  // 12000 × 2000 is 24,000,000 pixels, and both the side and the area are still accepted.
  insert("sealed", "image/webp", 12000, 2000, *sealed);

  for (const char* id : {"plain", "sealed"}) {
    auto image = read_note_attachment_image(store_->connection, keychain_, id);
    ASSERT_OK(image) << id;
    EXPECT_EQ(image->bytes, png_) << id;
  }
  EXPECT_EQ(read_note_attachment_image(store_->connection, keychain_, "sealed")->mime_type, "image/webp");
}

TEST_F(NoteAttachmentImageTest, RowsOutsideTheLimitsReadAsAbsent) {
  // Each row breaks one rule. Here it is the width alone, 12001, as the area is only 120,010
  // pixels. The 6000 × 4001 row has allowed sides but 24,006,000 pixels.
  insert("wide", "image/png", 12001, 10, png_);
  insert("gif", "image/gif", 10, 10, png_);
  insert("huge-area", "image/jpeg", 6000, 4001, png_);
  insert("recorded-empty", "image/png", 10, 10, png_, 0);
  // One byte over 10 MiB, in the recorded size only. The data is still seven bytes, so it is the
  // recorded number that gets the row refused.
  insert("recorded-too-large", "image/png", 10, 10, png_, 10485761);
  for (const char* id : {"wide", "gif", "huge-area", "recorded-empty", "recorded-too-large", "missing"}) {
    auto image = read_note_attachment_image(store_->connection, keychain_, id);
    ASSERT_FALSE(image) << id;
    // A missing row gives the same text, so the caller cannot tell a refused image from an absent
    // one.
    EXPECT_EQ(image.error(), kImageUnavailableText) << id;
  }
}

TEST_F(NoteAttachmentImageTest, ASealedImageOpensOnlyUnderItsOwnId) {
  // Sealed for "other" but stored as "moved". The row is within the limits, so the read gets as
  // far as opening the data and fails there, with the authentication text instead of the
  // unavailable one.
  auto sealed = privacy::seal_private_image(keychain_, png_, "other");
  ASSERT_OK(sealed);
  insert("moved", "image/png", 10, 10, *sealed);
  auto image = read_note_attachment_image(store_->connection, keychain_, "moved");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), privacy::messages::kAuthenticationFailed);
}

}  // namespace
}  // namespace velmora::attachments
