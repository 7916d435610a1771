// Random page messages through the bridge with a fixed key. Every message is answered exactly once
// with a JSON object holding exactly one of "ok" and "error"; a body runs only with the key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/bridge.hpp"

namespace {

using namespace velmora;

constexpr std::string_view kKey = "rB7.x!Kq%(f2@Lz)^m$A";

void check(bool ok) {
  if (!ok) __builtin_trap();
}

int bodies = 0;

commands::CommandTable build() {
  commands::CommandTable t;
  t.add(
      "ping", commands::Run::Sync,
      [](std::optional<std::string> text) -> commands::Result {
        ++bodies;
        return commands::Json(text.value_or("pong"));
      },
      commands::arg::Optional{commands::arg::String{"text"}});
  t.add(
      "echo", commands::Run::Async,
      [](commands::Json v, commands::CallingWindow w) -> commands::Result {
        ++bodies;
        return commands::Json{{"v", v}, {"w", w.label}};
      },
      commands::arg::Any{"v"}, commands::arg::Window{});
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const commands::CommandTable table = build();
  // No runtime and no shell: calls run in place; shell operations fail in their bodies.
  static const bridge::CommandBridge bridge(table, commands::AppHandle{}, std::string(kKey));
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto parsed = bridge::parse_message(text);
  const bool authentic = parsed && bridge::key_matches(kKey, parsed->key);

  const int bodies_before = bodies;
  int replies = 0;
  const std::optional<std::string> label = size % 3 == 0 ? std::nullopt : std::optional<std::string>("main");
  bridge.handle_message(text, label, [&](std::string reply) {
    ++replies;
    auto json = commands::Json::parse(reply, nullptr, false);
    check(json.is_object() && json.size() == 1 && (json.contains("ok") || json.contains("error")));
    if (!parsed) check(json["error"] == "invalid bridge message");
    else if (!authentic) check(json["error"] == std::string(bridge::kBadKeyText));
  });
  check(replies == 1);
  if (!authentic) check(bodies == bodies_before);
  return 0;
}
