// The command bridge between pages and the dispatcher, independent of the web view.
//
// A page message is a JSON object {"key": <invoke key>, "cmd": <command name>, "args": <object>}.
// The bridge refuses a message whose key is missing or different (compared in constant time),
// hands the call to the command thread, and answers every message exactly once with a JSON text:
// {"ok": <value>} or {"error": "<text>"}. The caller's window label is supplied by the native side
// (the web view that delivered the message), never read from the message.
//
// Thread-safe; replies may arrive on any thread (the gtk shell moves them to the main thread).
// The command table must outlive every call in flight (it lives as long as the application).
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"
#include "lib/json_reader.hpp"

namespace velmora::bridge {

using commands::Json;

struct BridgeMessage {
  std::string key;
  std::string command;
  Json args = Json::object();
};

// Parses one page message. Texts: "invalid bridge message" for anything that is not an object with
// a string "cmd", a string "key" when present, and, when present, an object (or null) "args"; a
// missing "key" parses as "". Messages nesting arrays and objects deeper than kMaxMessageDepth
// are refused the same way (deep values would exhaust the stack when copied or printed).
inline constexpr std::size_t kMaxMessageDepth = lib::kMaxJsonDepth;
std::expected<BridgeMessage, std::string> parse_message(std::string_view text);

// Constant-time comparison of the invoke key.
bool key_matches(std::string_view expected, std::string_view given);

// {"ok": value} or {"error": text}
std::string encode_reply(const commands::Result& result);

// The document road. A message that may carry a whole document (the snapshot, as an argument or as
// the answer) is posted by the page to this path of the app's own scheme instead of through the web
// view's message handler: a message handler's values live in the program's script engine until it
// collects them, which nothing there asks for, while a request body and a response are plain bytes.
// The message and the key check are the same as on the message handler; the answer is the body.
inline constexpr std::string_view kDocumentRoadPath = "/.velmora/document";

// An answer on the document road. On success the body is the answer as JSON text; an answer that is
// text is sent as it is, not quoted, since a command whose answer travels this road answers a JSON
// document as text (`load_snapshot`). On failure the body is the error text.
struct DocumentReply {
  bool ok = false;
  std::string body;
};
DocumentReply encode_document_reply(commands::Result result);

// The script injected at document start into every page of the app's own scheme. It keeps the key
// in a closure and defines a frozen `window.__velmora` with invoke(cmd, args), invokeDocument(cmd,
// args) (the same call over the document road; a text answer arrives parsed), listen(event, cb)
// (returns the function that stops listening), __emit(event, payload) for native events, and
// serviceBaseUrl: the account service's base URL ("https://" + API host) for the page's own fetches,
// and nativeDocking: true, the shell docks, folds and reveals the main panel natively (the page
// folds it to its rail rather than hiding it, as the design does on macOS).
std::string bridge_script(std::string_view invoke_key, std::string_view service_base_url = {});

// Text of a refused key.
inline constexpr std::string_view kBadKeyText = "invalid invoke key";

class CommandBridge {
 public:
  CommandBridge(const commands::CommandTable& table, commands::AppHandle app, std::string invoke_key);

  // A page message from the window `label` (nullopt: not an application window).
  void handle_message(std::string_view text, std::optional<std::string> label,
                      std::function<void(std::string reply_json)> reply) const;

  // The same for a message that came over the document road.
  void handle_document_message(std::string_view text, std::optional<std::string> label,
                               std::function<void(DocumentReply reply)> reply) const;

  // A call already authenticated (the harness): runs it on the command thread.
  void invoke(std::string command, Json args, std::optional<std::string> label,
              std::function<void(commands::Result)> reply) const;

 private:
  // Parses and authenticates the message, then invokes it; every failure is answered through `reply`.
  void invoke_message(std::string_view text, std::optional<std::string> label,
                      std::function<void(commands::Result)> reply) const;

  const commands::CommandTable& table_;
  commands::AppHandle app_;
  std::string invoke_key_;
};

}  // namespace velmora::bridge
