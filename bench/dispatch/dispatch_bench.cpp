// Cost of one command call: the dispatcher alone (name match over the full catalogue, argument
// reading, body, reply), and the bridge path (parse, key check, command thread hop, encode).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "bridge/bridge.hpp"
#include "commands/command_catalogue.hpp"
#include "commands/runtime.hpp"

namespace {

using namespace velmora;
using commands::Json;
using commands::Result;

// Every catalogue name, each a small synchronous command reading a string and a boolean.
commands::CommandTable catalogue_table() {
  commands::CommandTable table;
  for (const auto& entry : commands::command_catalogue()) {
    table.add(
        std::string(entry.name), commands::Run::Sync,
        [](std::string title, std::optional<bool> silent) -> Result { return Json(silent.value_or(false) ? title : ""); },
        commands::arg::String{"title"}, commands::arg::Optional{commands::arg::Boolean{"silent"}});
  }
  return table;
}

void dispatch_named(benchmark::State& state, const char* name) {
  const auto table = catalogue_table();
  const Json args = {{"title", "Pemblor"}, {"silent", true}};
  std::size_t replies = 0;
  for (auto _ : state) {
    commands::Invocation inv;
    inv.command = name;
    inv.window = commands::CallingWindow{"main"};
    inv.payload = args;
    inv.reply = [&replies](Result r) { replies += r.has_value(); };
    benchmark::DoNotOptimize(table.dispatch(std::move(inv)));
  }
  if (replies != static_cast<std::size_t>(state.iterations())) state.SkipWithError("missing replies");
}

// First and last of the 170 names: the linear scan's best and worst case.
void BM_DispatchSyncFirst(benchmark::State& state) { dispatch_named(state, "privacy_status"); }
void BM_DispatchSyncLast(benchmark::State& state) { dispatch_named(state, "cancel_install_handoff"); }
void BM_DispatchNotFound(benchmark::State& state) {
  const auto table = catalogue_table();
  for (auto _ : state) {
    commands::Invocation inv;
    inv.command = "cloud_sync_status";
    benchmark::DoNotOptimize(table.dispatch(std::move(inv)));
  }
}

// The bridge path of one call, waiting for its reply (includes the hop to the command thread).
void BM_BridgeHandleMessage(benchmark::State& state) {
  const auto table = catalogue_table();
  commands::Runtime runtime(2, 2);
  commands::StateRegistry states;
  const std::string key = "rB7.x!Kq%(f2@Lz)^m$A";
  bridge::CommandBridge bridge(table, commands::AppHandle{nullptr, &states, &runtime}, key);
  const std::string message =
      Json{{"key", key}, {"cmd", "cancel_install_handoff"}, {"args", {{"title", "Pemblor"}, {"silent", true}}}}.dump();

  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  for (auto _ : state) {
    done = false;
    bridge.handle_message(message, std::string("main"), [&](std::string reply) {
      benchmark::DoNotOptimize(reply);
      std::lock_guard lock(m);
      done = true;
      cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
  }
}

// The same path without the thread hop: parse, key check, dispatch, encode.
void BM_BridgeHandleMessageInline(benchmark::State& state) {
  const auto table = catalogue_table();
  commands::StateRegistry states;
  const std::string key = "rB7.x!Kq%(f2@Lz)^m$A";
  bridge::CommandBridge bridge(table, commands::AppHandle{nullptr, &states, nullptr}, key);
  const std::string message =
      Json{{"key", key}, {"cmd", "cancel_install_handoff"}, {"args", {{"title", "Pemblor"}, {"silent", true}}}}.dump();
  for (auto _ : state) {
    bridge.handle_message(message, std::string("main"), [](std::string reply) { benchmark::DoNotOptimize(reply); });
  }
}

void BM_KeyMatches(benchmark::State& state) {
  const std::string key = "rB7.x!Kq%(f2@Lz)^m$A";
  const std::string given = "rB7.x!Kq%(f2@Lz)^m$B";
  for (auto _ : state) benchmark::DoNotOptimize(bridge::key_matches(key, given));
}

BENCHMARK(BM_DispatchSyncFirst);
BENCHMARK(BM_DispatchSyncLast);
BENCHMARK(BM_DispatchNotFound);
BENCHMARK(BM_BridgeHandleMessage);
BENCHMARK(BM_BridgeHandleMessageInline);
BENCHMARK(BM_KeyMatches);

}  // namespace

BENCHMARK_MAIN();
