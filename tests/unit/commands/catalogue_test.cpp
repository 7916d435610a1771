// The catalogue of application commands against a table built from it.
#include <gtest/gtest.h>

#include <set>

#include "commands/command_catalogue.hpp"

namespace velmora::commands {
namespace {

// The totals are pinned, so adding, removing or changing the run of a command means updating these
// numbers too: 119 synchronous plus 51 asynchronous make 170.
TEST(CommandCatalogue, HoldsEveryNameOnceWithItsRun) {
  auto catalogue = command_catalogue();
  ASSERT_EQ(catalogue.size(), 170u);
  std::set<std::string_view> names;
  std::size_t sync = 0;
  for (const auto& entry : catalogue) {
    // insert reports false in second when the name is already present, which pinpoints the
    // duplicate.
    EXPECT_TRUE(names.insert(entry.name).second) << "duplicate " << entry.name;
    if (entry.run == Run::Sync) ++sync;
  }
  EXPECT_EQ(sync, 119u);
  EXPECT_EQ(catalogue.size() - sync, 51u);

  // Spot checks of the matching order and of the way some commands run.
  EXPECT_EQ(catalogue.front().name, "privacy_status");
  // Positions are part of the check: inserting an entry ahead of one of these shifts its index and
  // fails here.
  EXPECT_EQ(catalogue[44].name, "load_snapshot");
  EXPECT_EQ(catalogue[44].run, Run::Async);
  EXPECT_EQ(catalogue[157].name, "exit_app");
  EXPECT_EQ(catalogue[157].run, Run::Async);
  EXPECT_EQ(catalogue.back().name, "cancel_install_handoff");
  EXPECT_EQ(catalogue.back().run, Run::Sync);
}

// Every name is registered with a body that answers that same name, so a call matched to another
// entry would show up as a wrong reply.
TEST(CommandCatalogue, EveryNameMatchesExactlyItsOwnCommand) {
  CommandTable table;
  for (const auto& entry : command_catalogue()) {
    // The body owns a copy of the name, independent of the loop variable.
    table.add(std::string(entry.name), Run::Sync, [name = std::string(entry.name)]() -> Result { return Json(name); });
  }
  for (const auto& entry : command_catalogue()) {
    std::optional<Result> reply;
    // The reply is captured by reference and read right after dispatch, which works because all
    // entries are registered as Run::Sync here, whatever the catalogue says.
    Invocation inv{std::string(entry.name), std::nullopt, Json::object(), {}, [&](Result r) { reply = r; }};
    ASSERT_TRUE(table.dispatch(std::move(inv)));
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(reply->value(), Json(std::string(entry.name)));
  }
  // Names close to real ones must stay unknown to the table.
  for (const char* name : {"cloud_sync_cycle", "cloud_sync_refresh_policy", "cloud_sync_resolve",
                           "cloud_sync_restore_version", "cloud_sync_status", "cloud_sync_toggle", "cloud_sync_wait",
                           "calendar_desktop_drag", "request_calendar_desktop_frame"}) {
    EXPECT_FALSE(table.contains(name)) << name;
  }
}

}  // namespace
}  // namespace velmora::commands
