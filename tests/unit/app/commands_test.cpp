/*
 * Sends commands through the table as the main window would and checks their replies. SetUp fills
 * a fresh table for each test, and call wraps a name and the app handle in an invocation and
 * returns the reply. A command that needs managed state answers with an error until setup() has
 * run.
 */
#include <optional>

#include "app_lifecycle/startup_force_reveal.hpp"
#include "commands/command_table.hpp"
#include "setup_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::app::testing {
namespace {

using nlohmann::json;

class AppCommands : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    register_commands(table_);
  }
  commands::Result call(const std::string& name) {
    std::optional<commands::Result> reply;
    commands::Invocation invocation;
    invocation.command = name;
    invocation.window = commands::CallingWindow{"main"};
    invocation.app = handle();
    // The callback writes to a local by reference, so it must run before call returns.
    invocation.reply = [&](commands::Result r) { reply = std::move(r); };
    EXPECT_TRUE(table_.dispatch(std::move(invocation))) << name;
    EXPECT_TRUE(reply) << name;  // synchronous commands reply on the calling thread
    return reply.value_or(std::unexpected(std::string("no reply")));
  }
  commands::CommandTable table_;
};

TEST_F(AppCommands, ClientRuntimeInfoIsFixedAtBuild) {
  EXPECT_EQ(call("client_runtime_info"), json({{"version", "1.0.33"}, {"platform", "macos"}, {"arch", "x86_64"}}));
}

TEST_F(AppCommands, ForceRevealIsConsumedOnce) {
  EXPECT_EQ(call("consume_startup_force_reveal"),
            std::unexpected(std::string("state not managed for field `state` on command `consume_startup_force_reveal`. "
                                        "You must call `.manage()` before using this command")));
  // The file is in place before setup() runs; the first call uses up the request, so the second
  // answers false.
  touch(app_data() / "force-reveal-once");
  ASSERT_OK(setup());
  EXPECT_EQ(call("consume_startup_force_reveal"), json(true));
  EXPECT_EQ(call("consume_startup_force_reveal"), json(false));
}

}  // namespace
}  // namespace velmora::app::testing
