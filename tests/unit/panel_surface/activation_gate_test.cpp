// An activation arriving while the page configures the surface runs exactly once: never parked
// forever, never twice.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "panel/surface/activation.hpp"

namespace velmora::panel::surface {
namespace {

TEST(ActivationGate, ParksBeforeTheSurfaceIsConfiguredAndHandsItToTheConfiguringSide) {
  app_state::WindowPolicy policy(true, true, 500);
  EXPECT_TRUE(park_activation(policy));
  EXPECT_TRUE(park_activation(policy));  // a second one shares the parked slot
  EXPECT_TRUE(take_parked_activation(policy));
  EXPECT_FALSE(take_parked_activation(policy));  // replayed once
  EXPECT_FALSE(park_activation(policy));         // configured: runs at once
  EXPECT_FALSE(policy.activation_pending);
}

TEST(ActivationGate, RacingTheConfigurationRunsTheActivationExactlyOnce) {
  // Two threads meet at a barrier before each round, one activating and one configuring a fresh
  // policy, so that every round races them as closely as the machine allows.
  constexpr int kRounds = 20000;
  std::vector<std::unique_ptr<app_state::WindowPolicy>> policies;
  for (int round = 0; round < kRounds; ++round) policies.push_back(std::make_unique<app_state::WindowPolicy>(true, true, 500));
  std::vector<std::atomic<int>> runs(kRounds);
  std::barrier start(2);
  std::thread activation([&] {
    for (int round = 0; round < kRounds; ++round) {
      start.arrive_and_wait();
      if (!park_activation(*policies[round])) runs[round].fetch_add(1);
    }
  });
  std::thread configuration([&] {
    for (int round = 0; round < kRounds; ++round) {
      start.arrive_and_wait();
      if (take_parked_activation(*policies[round])) runs[round].fetch_add(1);
    }
  });
  activation.join();
  configuration.join();
  // None: parked after the configuration looked, so nobody would ever replay it.
  int wrong = 0;
  for (const auto& count : runs) wrong += count.load() != 1;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace velmora::panel::surface
