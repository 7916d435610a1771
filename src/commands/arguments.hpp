// Argument kinds of the command table and their readers.
//
// A command declares its arguments as a list of specs, in declaration order; the dispatcher reads
// them in that order and stops at the first failure. Each spec names the C++ type its reader
// yields (`value_type`) and reads it from an ArgumentContext:
//
//   arg::String{"title"}                 -> std::string
//   arg::Optional{arg::Boolean{"silent"}} -> std::optional<bool>
//   arg::State<AppState>{"state"}         -> std::shared_ptr<AppState>
//   arg::Window{}                         -> CallingWindow
//   arg::App{}                            -> AppHandle
//
// Failure texts are the system's fixed ones:
//   "invalid args `<key>` for command `<name>`: command <name> missing required key <key>"
//   "invalid args `<key>` for command `<name>`: invalid type: <found>, expected <wanted>"
//   "invalid args `<key>` for command `<name>`: invalid value: <found>, expected <wanted>"
//   "invalid args `<key>` for command `<name>`: command <name> expected a value for key <key> but the IPC call used a bytes payload"
//   "state not managed for field `<key>` on command `<name>`. You must call `.manage()` before using this command"
//   "current webview is not a WebviewWindow"
// <found> follows the JSON reader's wording: null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc" (quoted and escaped, cut as quoted_value cuts), sequence, map.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/invocation.hpp"
#include "commands/state_registry.hpp"
#include "lib/json_value_text.hpp"

namespace velmora::commands {

// What an argument reader receives: the command's name, the invocation's payload, window, app.
struct ArgumentContext {
  std::string_view command;
  const Payload& payload;
  const std::optional<CallingWindow>& window;
  const AppHandle& app;
};

// The value under `key` in the payload: nullptr when the key is missing (or the payload is not an
// object); fails with the bytes-payload text when the payload is raw bytes.
std::expected<const Json*, std::string> payload_value(const ArgumentContext& ctx, std::string_view key);

// "invalid args `<key>` for command `<name>`: <text>"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view text);
// "command <name> missing required key <key>"
std::string missing_key_text(std::string_view command, std::string_view key);
// The JSON reader's description of an unexpected value, the "invalid type" / "invalid value"
// texts built on it, and a value as argument errors quote it.
using lib::describe_unexpected;
using lib::invalid_type;
using lib::invalid_value;
using lib::quoted_value;

// Value readers, shared by the argument kinds and by record readers of later modules.
// Each returns the reader's bare text on failure (not yet wrapped with the key).
namespace read {
std::expected<std::string, std::string> string(const Json& v);
std::expected<bool, std::string> boolean(const Json& v);
std::expected<double, std::string> number(const Json& v);
std::expected<std::uint16_t, std::string> u16(const Json& v);
std::expected<std::uint32_t, std::string> u32(const Json& v);
std::expected<std::uint64_t, std::string> u64(const Json& v);
std::expected<std::int32_t, std::string> i32(const Json& v);
std::expected<std::int64_t, std::string> i64(const Json& v);
std::expected<std::vector<std::string>, std::string> strings(const Json& v);
std::expected<std::vector<double>, std::string> numbers(const Json& v);
std::expected<std::vector<std::uint8_t>, std::string> bytes(const Json& v);
}  // namespace read

namespace arg {

// A required argument read from the payload by a value reader.
template <class T, std::expected<T, std::string> (*Reader)(const Json&)>
struct Required {
  using value_type = T;
  std::string_view key;

  std::expected<T, std::string> read(const ArgumentContext& ctx) const {
    auto found = payload_value(ctx, key);
    if (!found) return std::unexpected(invalid_args(ctx.command, key, found.error()));
    if (*found == nullptr) return std::unexpected(invalid_args(ctx.command, key, missing_key_text(ctx.command, key)));
    auto value = Reader(**found);
    if (!value) return std::unexpected(invalid_args(ctx.command, key, value.error()));
    return std::move(*value);
  }
};

using String = Required<std::string, &read::string>;
using Boolean = Required<bool, &read::boolean>;
using Number = Required<double, &read::number>;
using U16 = Required<std::uint16_t, &read::u16>;
using U32 = Required<std::uint32_t, &read::u32>;
using U64 = Required<std::uint64_t, &read::u64>;
using I32 = Required<std::int32_t, &read::i32>;
using I64 = Required<std::int64_t, &read::i64>;
using Strings = Required<std::vector<std::string>, &read::strings>;
using Bytes = Required<std::vector<std::uint8_t>, &read::bytes>;

// Any JSON value, passed on as sent (null included); fails only when the key is missing.
struct Any {
  using value_type = Json;
  std::string_view key;
  std::expected<Json, std::string> read(const ArgumentContext& ctx) const;
};

// A named record read by its own reader (the reader's failure text is wrapped with the key).
template <class T>
struct Record {
  using value_type = T;
  std::string_view key;
  std::function<std::expected<T, std::string>(const Json&)> reader;

  std::expected<T, std::string> read(const ArgumentContext& ctx) const {
    auto found = payload_value(ctx, key);
    if (!found) return std::unexpected(invalid_args(ctx.command, key, found.error()));
    if (*found == nullptr) return std::unexpected(invalid_args(ctx.command, key, missing_key_text(ctx.command, key)));
    auto value = reader(**found);
    if (!value) return std::unexpected(invalid_args(ctx.command, key, value.error()));
    return std::move(*value);
  }
};

// An optional argument: a missing key or JSON null yields an absent value, never a failure.
template <class Inner>
struct Optional {
  using value_type = std::optional<typename Inner::value_type>;
  Inner inner;

  std::expected<value_type, std::string> read(const ArgumentContext& ctx) const {
    auto found = payload_value(ctx, inner.key);
    if (!found) return std::unexpected(invalid_args(ctx.command, inner.key, found.error()));
    if (*found == nullptr || (*found)->is_null()) return value_type{};
    auto value = inner.read(ctx);
    if (!value) return std::unexpected(std::move(value.error()));
    return value_type{std::move(*value)};
  }
};
template <class Inner>
Optional(Inner) -> Optional<Inner>;

std::string state_not_managed_text(std::string_view command, std::string_view key);

// A managed state, taken from the registry by its type; nothing is read from the payload.
template <class T>
struct State {
  using value_type = std::shared_ptr<T>;
  std::string_view key;

  std::expected<value_type, std::string> read(const ArgumentContext& ctx) const {
    auto state = ctx.app.states ? ctx.app.states->get<T>() : nullptr;
    if (!state) return std::unexpected(state_not_managed_text(ctx.command, key));
    return state;
  }
};

// The calling window; fails with "current webview is not a WebviewWindow" without one.
struct Window {
  using value_type = CallingWindow;
  std::expected<CallingWindow, std::string> read(const ArgumentContext& ctx) const;
};

// The application handle; always available.
struct App {
  using value_type = AppHandle;
  std::expected<AppHandle, std::string> read(const ArgumentContext& ctx) const { return ctx.app; }
};

}  // namespace arg
}  // namespace velmora::commands
