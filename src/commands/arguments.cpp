// Payload lookup and the fixed texts of argument reading.
#include "commands/arguments.hpp"

#include <variant>

namespace velmora::commands {
namespace {

constexpr std::string_view kNotAWindowText = "current webview is not a WebviewWindow";

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command).append(" expected a value for key ").append(key);
  out.append(" but the IPC call used a bytes payload");
  return out;
}

}  // namespace

// Three outcomes: an error for raw bytes, a null pointer for a missing key or a non-object
// payload, otherwise a pointer to the value. That pointer borrows from `ctx.payload`, so it must
// not outlive the payload.
std::expected<const Json*, std::string> payload_value(const ArgumentContext& ctx, std::string_view key) {
  const auto* json = std::get_if<Json>(&ctx.payload);
  if (json == nullptr) return std::unexpected(bytes_payload_text(ctx.command, key));
  if (!json->is_object()) return nullptr;
  auto it = json->find(key);
  if (it == json->end()) return nullptr;
  // A key sent as JSON null still gives a non-null pointer here, which is how callers tell `{"a":
  // null}` from `{}`.
  return &*it;
}

// `text` goes in unchanged: key `title`, command `save` and the missing-key text give "invalid
// args `title` for command `save`: command save missing required key title".
std::string invalid_args(std::string_view command, std::string_view key, std::string_view text) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(text);
  return out;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command).append(" missing required key ").append(key);
  return out;
}

namespace arg {

std::expected<Json, std::string> Any::read(const ArgumentContext& ctx) const {
  auto found = payload_value(ctx, key);
  if (!found) return std::unexpected(invalid_args(ctx.command, key, found.error()));
  if (*found == nullptr) return std::unexpected(invalid_args(ctx.command, key, missing_key_text(ctx.command, key)));
  // Copies the value, because the payload is const here and another spec may read the same key.
  return **found;
}

std::string state_not_managed_text(std::string_view command, std::string_view key) {
  std::string out = "state not managed for field `";
  out.append(key).append("` on command `").append(command);
  out.append("`. You must call `.manage()` before using this command");
  return out;
}

// Returns its text without the `invalid_args` wrapping, since this argument has no key to name.
std::expected<CallingWindow, std::string> Window::read(const ArgumentContext& ctx) const {
  if (!ctx.window) return std::unexpected(std::string(kNotAWindowText));
  return *ctx.window;
}

}  // namespace arg
}  // namespace velmora::commands
