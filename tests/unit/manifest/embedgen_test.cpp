// The web build's path into the program: embedgen turned fixture_dist into the table this test
// program links (see CMakeLists.txt); here that table is checked against the fixture's files.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream buffer iterators keep each byte, including whitespace and line ends. A
// file that cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a script source in the form a content security policy uses. The 32 digest bytes become 44
// base64 characters and a terminating zero, which fit in the 64-byte buffer.
std::string sha256_source(const std::string& data) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char base64[64] = {};
  EVP_EncodeBlock(base64, digest, 32);
  return "sha256-" + std::string(reinterpret_cast<char*>(base64));
}

TEST(Embedgen, TableHoldsEveryFileSortedWithItsTypeAndScriptDigests) {
  const AssetTable& table = embedded_assets();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/assets/bytes-Dk2.png", "image/png"},  {"/assets/empty.txt", "text/plain"},
      {"/assets/index-Bq1x.js", "text/javascript"}, {"/assets/index-C9z.css", "text/css"},
      {"/guide/index.html", "text/html"},      {"/index.html", "text/html"},
  };
  // The counts must match before the loop uses one index for both lists. Walking them in step also
  // checks the order of the table, which is sorted by path.
  ASSERT_EQ(table.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.entries[i].path, expected[i].first);
    EXPECT_EQ(table.entries[i].mime, expected[i].second);
    auto served = serve_asset(table, expected[i].first, "https://h");
    ASSERT_TRUE(served) << expected[i].first;
    // The leading slash is cut off because joining an absolute path would discard the fixture
    // directory. The body is compared after serving, so it has passed through packing and
    // unpacking.
    EXPECT_EQ(served->body, read(fs::path(VELMORA_FIXTURE_DIST) / expected[i].first.substr(1))) << expected[i].first;
  }
  // The digest is computed here from the script file itself, independently of the generator, and
  // must be the single one in the table.
  const std::string digest = sha256_source(read(fs::path(VELMORA_FIXTURE_DIST) / "assets/index-Bq1x.js"));
  ASSERT_EQ(table.script_digests.size(), 1u);
  EXPECT_EQ(table.script_digests[0], digest);
  // A page in a subfolder gets the digest too, because the digests belong to the table and not to
  // one page.
  EXPECT_EQ(*serve_asset(table, "/guide/", "https://h")->content_security_policy,
            configured_csp("https://h") + "; script-src 'self' '" + digest + "'");
}

// Runs the generator itself on a folder without files and on one that does not exist. Both must
// end with exit status 0 and write source for an empty table.
TEST(Embedgen, MissingOrEmptyWebBuildGivesAnEmptyTable) {
  // The process number keeps test runs at the same time out of each other's folder, and removing
  // the folder first clears what an earlier run may have left.
  const fs::path root = fs::temp_directory_path() / ("velmora-embedgen-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Only "empty" is created; "missing" stays absent on purpose.
  fs::create_directories(root / "empty");
  for (const char* dist : {"empty", "missing"}) {
    const fs::path out = root / (std::string(dist) + ".cpp");
    const std::string command = std::string(VELMORA_EMBEDGEN) + " '" + (root / dist).string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << dist;
    const std::string text = read(out);
    EXPECT_NE(text.find("static const AssetTable table{};"), std::string::npos) << text;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace velmora::manifest
