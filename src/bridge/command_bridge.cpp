/*
 * Takes a page message through parsing, the key check and routing, and brings the result back
 * through the reply callback. Both message entry points share one path and differ only in how they
 * encode the result; a call that is already authenticated joins after the key check.
 */
#include <utility>

#include "bridge/bridge.hpp"
#include "bridge/shell_operations.hpp"

namespace velmora::bridge {

CommandBridge::CommandBridge(const commands::CommandTable& table, commands::AppHandle app, std::string invoke_key)
    : table_(table), app_(app), invoke_key_(std::move(invoke_key)) {}

void CommandBridge::handle_message(std::string_view text, std::optional<std::string> label,
                                   std::function<void(std::string reply_json)> reply) const {
  invoke_message(text, std::move(label),
                 [reply = std::move(reply)](commands::Result result) { reply(encode_reply(result)); });
}

void CommandBridge::handle_document_message(std::string_view text, std::optional<std::string> label,
                                            std::function<void(DocumentReply reply)> reply) const {
  invoke_message(text, std::move(label), [reply = std::move(reply)](commands::Result result) {
    reply(encode_document_reply(std::move(result)));
  });
}

void CommandBridge::invoke_message(std::string_view text, std::optional<std::string> label,
                                   std::function<void(commands::Result)> reply) const {
  auto message = parse_message(text);
  if (!message) {
    reply(std::unexpected(std::move(message.error())));
    return;
  }
  // Nothing of an unauthenticated message runs; the key never appears in a reply.
  if (!key_matches(invoke_key_, message->key)) {
    reply(std::unexpected(std::string(kBadKeyText)));
    return;
  }
  invoke(std::move(message->command), std::move(message->args), std::move(label), std::move(reply));
}

void CommandBridge::invoke(std::string command, Json args, std::optional<std::string> label,
                           std::function<void(commands::Result)> reply) const {
  commands::Invocation invocation;
  invocation.command = std::move(command);
  // Without a label the window stays empty, and shell operations refuse such a call.
  if (label) invocation.window = commands::CallingWindow{std::move(*label)};
  invocation.payload = std::move(args);
  invocation.app = app_;
  invocation.reply = std::move(reply);

  // The invocation moves into the closure because the route may run after this function has
  // returned; the table is held by pointer and not copied.
  auto route = [table = &table_, inv = std::move(invocation)]() mutable {
    // The shell's own operations are checked against the capability before the app's table.
    if (is_shell_operation(inv.command)) {
      run_shell_operation(std::move(inv));
      return;
    }
    // The command and reply are used again after a false result, so this relies on dispatch
    // leaving the invocation intact when it finds no command.
    if (!table->dispatch(std::move(inv))) {
      inv.reply(std::unexpected(commands::command_not_found_text(inv.command)));
    }
  };
  // With no runtime the route runs on the caller's thread, so the reply may arrive before this
  // function returns.
  if (app_.runtime == nullptr) {
    route();
    return;
  }
  app_.runtime->run_on_command_thread(std::move(route));
}

}  // namespace velmora::bridge
