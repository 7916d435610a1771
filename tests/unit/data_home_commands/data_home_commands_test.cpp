/*
 * Checks how a picked folder is turned into the path of the planned data home, or refused with a
 * text for the user.
 */
#include "data_home/commands/data_home_commands.hpp"

#include "tests/unit/data_home_commands/home_fixture.hpp"

namespace velmora::data_home_commands {
namespace {

namespace fs = std::filesystem;
using testing::HomeTest;

TEST_F(HomeTest, PlanAnswersInTheFormOfTheCurrentHomeSoThePageCanTellItIsAlreadyThere) {
  // The home is named "Pemblor": picking its parent plans the home itself.
  EXPECT_EQ(plan_data_home_directory(*state_, home_.parent_path().string()).value(), data_directory(*state_));

  // The picked parent and the Pemblor folder inside it must lead to the same plan, without a
  // second Pemblor nested in the first.
  fs::create_directories(root_ / "picked" / "Pemblor");
  EXPECT_EQ(plan_data_home_directory(*state_, (root_ / "picked").string()).value(),
            (fs::canonical(root_ / "picked") / "Pemblor").string());
  EXPECT_EQ(plan_data_home_directory(*state_, (root_ / "picked" / "Pemblor").string()).value(),
            (fs::canonical(root_ / "picked") / "Pemblor").string());
}

TEST_F(HomeTest, PlanRefusals) {
  // The folder has to exist, so that the refusal comes from its place inside the home and not from
  // being missing.
  fs::create_directories(home_ / "inner");
  const struct {
    fs::path picked;
    std::string text;
  } cases[] = {
      {root_ / "missing", "请选择一个已存在且可写入的文件夹"},
      {home_ / "inner", "新位置不能放在当前数据目录内部"},
  };
  for (const auto& c : cases) {
    auto planned = plan_data_home_directory(*state_, c.picked.string());
    ASSERT_FALSE(planned) << c.picked;
    EXPECT_EQ(planned.error(), c.text) << c.picked;
  }
}

}  // namespace
}  // namespace velmora::data_home_commands
