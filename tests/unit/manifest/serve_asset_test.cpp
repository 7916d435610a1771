/*
 * Tests how a request path becomes a served file: the choice of table entry, the unpacking of its
 * body and the policy attached to HTML pages. TableBuilder compresses small bodies with Brotli and
 * makes an AssetTable of them, so the tests do not depend on a real web build. The ServeAsset
 * fixture shares one such table, and the last two tests build their own to leave out the entry
 * page or the script digests. A builder has to outlive its table, because the entries point into
 * its storage.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <deque>
#include <string>
#include <vector>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

constexpr std::string_view kOrigin = "https://api.example.cn";

// A small asset table built in the test: each file compressed here, kept alive by the builder.
class TableBuilder {
 public:
  TableBuilder& add(std::string_view path, std::string_view mime, const std::string& body) {
    // Room for the largest possible result plus a margin, so that the compressor does not run out
    // of space, even for the empty body one test uses.
    std::string& packed = storage_.emplace_back(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    // Holds the buffer's capacity going in and the number of bytes written coming out.
    std::size_t size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                          reinterpret_cast<const std::uint8_t*>(body.data()), &size, reinterpret_cast<std::uint8_t*>(packed.data()));
    // Shrinking does not move the string's bytes, and the entry below takes its pointer only after
    // this step.
    packed.resize(size);
    entries_.push_back({path, mime, reinterpret_cast<const std::uint8_t*>(packed.data()), size, body.size()});
    return *this;
  }
  // An entry whose bytes are not what its sizes claim.
  TableBuilder& add_corrupt(std::string_view path) {
    std::string& junk = storage_.emplace_back("not brotli at all");
    // The text has 17 bytes and claims to unpack to 40, so the entry can be found by its path but
    // not decompressed.
    entries_.push_back({path, "text/plain", reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size(), 40});
    return *this;
  }
  AssetTable table(std::span<const std::string_view> digests = {}) {
    // Entries are put in path order, as in the generated table, so tests may add files in whatever
    // order reads best.
    std::sort(entries_.begin(), entries_.end(), [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; });
    return AssetTable{entries_, digests};
  }

 private:
  // A deque keeps its elements in place when it grows. In a vector, growth would move the strings,
  // and the bytes of a short one move with it, leaving earlier entries with dangling pointers.
  std::deque<std::string> storage_;
  std::vector<AssetEntry> entries_;
};

class ServeAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_.add("/index.html", "text/html", "<div id=\"app\"></div>")
        .add("/about.html", "text/html", "about")
        .add("/docs/index.html", "text/html", "docs")
        .add("/assets/app-1.js", "text/javascript", "console.log(1)")
        .add("/assets/empty.txt", "text/plain", "")
        .add("/assets/big.wav", "audio/wav", std::string(300000, '\x7f'))
        .add_corrupt("/corrupt.txt");
    // Built after the last add, since the table covers only the entries present at this point.
    table_ = builder_.table(digests_);
  }
  static constexpr std::string_view kDigests[] = {"sha256-AAAA", "sha256-BBBB"};
  std::span<const std::string_view> digests_{kDigests};
  TableBuilder builder_;
  AssetTable table_;
};

// A query or fragment is dropped before the lookup, and a missing leading slash is tolerated.
// "/about" then finds "/about.html", "/docs" finds its index page, and an unknown path, even one
// that looks like a script, gets the entry page. A path with ".." as a whole segment is refused
// without that fall-back, while "/a..b" is an ordinary unknown name. A corrupt file also gives
// nothing and not the entry page.
TEST_F(ServeAsset, RequestPathsResolveThroughTheFallBacks) {
  struct Case {
    const char* request;
    const char* served;  // nullptr: not found
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html?quick-add=1", "/index.html"},
      {"/?settings=1&page=general", "/index.html"},
      {"/#top", "/index.html"},
      {"/assets/app-1.js", "/assets/app-1.js"},
      {"assets/app-1.js", "/assets/app-1.js"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/missing/page", "/index.html"},
      {"/assets/app-2.js", "/index.html"},
      {"/a..b", "/index.html"},
      {"/assets/../index.html", nullptr},
      {"/..", nullptr},
      {"/docs/..?x=1", nullptr},
      {"/corrupt.txt", nullptr},
  };
  for (const auto& c : cases) {
    auto served = serve_asset(table_, c.request, kOrigin);
    if (c.served == nullptr) {
      EXPECT_FALSE(served) << c.request;
    } else {
      ASSERT_TRUE(served) << c.request;
      // The path in the result is that of the entry found, not the requested one, which is how the
      // fall-back becomes visible.
      EXPECT_EQ(served->path, c.served) << c.request;
    }
  }
}

TEST_F(ServeAsset, BodiesComeBackDecompressed) {
  EXPECT_EQ(serve_asset(table_, "/assets/app-1.js", kOrigin)->body, "console.log(1)");
  // A long run of one byte packs into very little, so this covers a body much larger than its
  // stored form.
  EXPECT_EQ(serve_asset(table_, "/assets/big.wav", kOrigin)->body, std::string(300000, '\x7f'));
  auto empty = serve_asset(table_, "/assets/empty.txt", kOrigin);
  // An empty file is found and served; it must not be mistaken for a missing one.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body, "");
  EXPECT_EQ(empty->mime, "text/plain");
}

TEST_F(ServeAsset, HtmlPagesCarryThePolicyWithTheScriptDigests) {
  auto page = serve_asset(table_, "/", kOrigin);
  ASSERT_TRUE(page && page->content_security_policy);
  // The digests follow 'self' in table order, each in its own quotes, as a directive added to the
  // configured policy.
  EXPECT_EQ(*page->content_security_policy,
            configured_csp(kOrigin) + "; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'");
  EXPECT_EQ(page->mime, "text/html");
  // A script gets no policy at all, so the field is absent and not an empty text.
  EXPECT_FALSE(serve_asset(table_, "/assets/app-1.js", kOrigin)->content_security_policy);
}

// The fall-back needs "/index.html" in the table. Without it an unknown path is not found, and the
// same holds for the root and for a table with no entries.
TEST(ServeAssetWithoutEntryPage, MissingPathIsNotFound) {
  TableBuilder builder;
  builder.add("/assets/app-1.js", "text/javascript", "1");
  const AssetTable table = builder.table();
  EXPECT_FALSE(serve_asset(table, "/", kOrigin));
  EXPECT_FALSE(serve_asset(table, "/anything", kOrigin));
  EXPECT_FALSE(serve_asset(AssetTable{}, "/index.html", kOrigin));
}

TEST(ServeAssetWithoutDigests, PolicyHasNoScriptSource) {
  TableBuilder builder;
  builder.add("/index.html", "text/html", "x");
  const AssetTable table = builder.table();
  // With no digests the script-src directive is left out entirely, and the page carries just the
  // configured policy. The comparison also fails if the policy is absent.
  EXPECT_EQ(serve_asset(table, "/", kOrigin)->content_security_policy, configured_csp(kOrigin));
}

}  // namespace
}  // namespace velmora::manifest
