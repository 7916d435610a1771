// Random payloads against a table with one command per argument kind. Every call must be answered
// exactly once, and every failure must be one of the dispatcher's own texts.
//
// Input: byte 0 picks the command, byte 1 the calling window (bit 0) and a raw-bytes payload
// (bit 1); the rest is the JSON payload.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/command_table.hpp"

namespace {

using namespace velmora::commands;

struct Managed {};
// No instance is registered, so the "unmanaged" command exercises the missing-state failure.
struct Unmanaged {};

// Traps instead of asserting, so a broken rule stops the run as a crash even in builds with
// NDEBUG.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Gives the record commands a custom reader that can fail in three ways: not an object, no n, or
// an n that read::i64 refuses. Only n is returned; other fields are ignored.
std::expected<Json, std::string> read_record(const Json& v) {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "struct Record"));
  auto it = v.find("n");
  if (it == v.end()) return std::unexpected(std::string("missing field `n`"));
  auto n = read::i64(*it);
  if (!n) return std::unexpected(n.error());
  return Json(*n);
}

template <class T>
Json to_json(const T& v) {
  return Json(v);
}
// Chosen over the general template for optionals because it is more specialized; an absent value
// becomes null.
template <class T>
Json to_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

CommandTable build() {
  CommandTable t;
  // Being generic, one body serves arguments of different types and returns the value as it was
  // read.
  auto echo = [](auto v) -> Result { return to_json(v); };
  t.add("string", Run::Sync, echo, arg::String{"v"});
  t.add("boolean", Run::Sync, echo, arg::Boolean{"v"});
  t.add("number", Run::Sync, echo, arg::Number{"v"});
  t.add("u16", Run::Sync, echo, arg::U16{"v"});
  t.add("u32", Run::Sync, echo, arg::U32{"v"});
  t.add("u64", Run::Sync, echo, arg::U64{"v"});
  t.add("i32", Run::Sync, echo, arg::I32{"v"});
  t.add("i64", Run::Sync, echo, arg::I64{"v"});
  t.add("strings", Run::Sync, echo, arg::Strings{"v"});
  t.add("bytes", Run::Sync, echo, arg::Bytes{"v"});
  t.add("any", Run::Sync, echo, arg::Any{"v"});
  t.add("record", Run::Sync, echo, arg::Record<Json>{"v", &read_record});
  t.add("optional_string", Run::Sync, echo, arg::Optional{arg::String{"v"}});
  t.add("optional_u64", Run::Sync, echo, arg::Optional{arg::U64{"v"}});
  t.add("optional_strings", Run::Sync, echo, arg::Optional{arg::Strings{"v"}});
  t.add("optional_record", Run::Sync, echo, arg::Optional{arg::Record<Json>{"v", &read_record}});
  // The descriptors after the body fill its parameters in order, so both lists have to stay
  // aligned.
  t.add(
      "mixed", Run::Sync,
      [](std::shared_ptr<Managed>, std::string a, std::optional<bool> b, std::int32_t c, CallingWindow w,
         AppHandle) -> Result { return Json{{"a", a}, {"b", b ? Json(*b) : Json()}, {"c", c}, {"w", w.label}}; },
      arg::State<Managed>{"state"}, arg::String{"a"}, arg::Optional{arg::Boolean{"b"}}, arg::I32{"c"}, arg::Window{},
      arg::App{});
  t.add(
      "unmanaged", Run::Sync, [](std::shared_ptr<Unmanaged>, std::string) -> VoidResult { return {}; },
      arg::State<Unmanaged>{"store"}, arg::String{"v"});
  t.add(
      "failing_body", Run::Sync, [](std::uint16_t v) -> VoidResult {
        // Lets a body fail by itself: 7 gives "odd", 8 succeeds. is_dispatcher_text therefore
        // accepts that text too.
        if (v % 2) return std::unexpected(std::string("odd"));
        return {};
      },
      arg::U16{"v"});
  return t;
}

bool is_dispatcher_text(const std::string& e) {
  return e.starts_with("invalid args `") || e.starts_with("state not managed for field `") ||
         e == "current webview is not a WebviewWindow" || e == "odd";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and reused by later ones. The comma expression below registers
  // Managed once, as part of initialising a static.
  static const CommandTable table = build();
  static StateRegistry states;
  static const bool managed = (states.manage(std::make_shared<Managed>()), true);
  (void)managed;
  if (size < 2) return 0;
  const auto names = table.names();
  // The modulo keeps any byte in range: with 19 names, byte 20 picks index 1.
  const auto& name = names[data[0] % names.size()];
  const bool with_window = data[1] & 1;
  const bool raw = data[1] & 2;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  Payload payload = Json::object();
  if (raw) {
    payload = RawBytes{{data + 2, data + size}};
  } else {
    // Exceptions are turned off, so malformed text comes back as a discarded value and the input
    // is skipped.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return 0;
    // Every reader and the description must cope with any value.
    (void)describe_unexpected(parsed);
    (void)read::strings(parsed);
    (void)read::bytes(parsed);
    (void)read::number(parsed);
    payload = std::move(parsed);
  }

  int replies = 0;
  Invocation inv;
  inv.command = name;
  if (with_window) inv.window = CallingWindow{"main"};
  inv.payload = std::move(payload);
  inv.app = AppHandle{nullptr, &states, nullptr};
  // Captures locals by reference, which works because each command is Run::Sync and so replies
  // before dispatch returns; the count check after it relies on the same.
  inv.reply = [&](Result r) {
    ++replies;
    if (!r) check(is_dispatcher_text(r.error()));
  };
  // The name came from the table itself, so dispatch has to accept it.
  check(table.dispatch(std::move(inv)));
  check(replies == 1);
  return 0;
}
