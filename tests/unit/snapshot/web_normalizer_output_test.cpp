// Whatever the web UI's normaliser produces must be accepted by the native reader, or every save
// of such an account would be refused. The fixtures are written by the web UI's own test suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/snapshot/snapshot_document.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::snapshot {
namespace {

TEST(WebNormalizerOutput, EveryFixtureReadsAndWritesBackUnchanged) {
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WEB_FIXTURES)) {
    const auto name = entry.path().filename().string();
    if (!name.starts_with("normalized-") || entry.path().extension() != ".json") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const auto document = Json::parse(text.str());

    auto snapshot = deserialize_app_snapshot(document);
    ASSERT_OK(snapshot) << name;
    // What the native side writes back reads again to the same text.
    const auto written = serialize_app_snapshot(*snapshot);
    auto again = deserialize_app_snapshot(Json::parse(written));
    ASSERT_OK(again) << name;
    EXPECT_EQ(serialize_app_snapshot(*again), written) << name;
    ++read;
  }
  EXPECT_GE(read, 1) << "no normaliser fixtures found in " << WEB_FIXTURES;
}

}  // namespace
}  // namespace velmora::storage::snapshot
