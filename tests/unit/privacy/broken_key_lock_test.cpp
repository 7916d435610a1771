#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "privacy/private_envelope.hpp"
#include "tests/unit/privacy/memory_keychain.hpp"

namespace velmora::privacy {
namespace {

// A keychain whose load throws, as an allocation failure in the middle of reading would.
class ThrowingKeychain : public testing::MemoryKeychain {
 public:
  std::expected<std::optional<platform::SecretBytes>, std::string> load(std::string_view, std::string_view) override {
    throw std::bad_alloc();
  }
};

// A failure inside the key section leaves the key refused for the rest of the process, so it runs
// in a child process of its own.
TEST(KeyLockDeathTest, AFailureWhileHoldingTheKeyLockMakesTheKeyUnavailable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ThrowingKeychain throwing;
        testing::MemoryKeychain healthy;
        auto first = seal_private_text(throwing, "内容", "note-1");
        auto later = seal_private_text(healthy, "内容", "note-1");
        const bool refused = !first && first.error() == "隐私密钥暂不可用" && !later &&
                             later.error() == "隐私密钥暂不可用" && healthy.stores() == 0;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora::privacy
