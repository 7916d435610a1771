// The command table and the dispatcher.
//
// Commands are registered with their name, their argument specs (see arguments.hpp) in
// declaration order, and a body taking the read values in the same order. `dispatch` matches the
// name exactly (byte length first, then bytes; no folding or trimming), reads the arguments in
// order and stops at the first failure, and replies exactly once:
//  - synchronous commands: read and run on the calling thread (the command thread);
//  - asynchronous commands: the whole invocation moves into a task on the runtime's
//    asynchronous pool; the arguments are read there, then the body runs and replies;
//  - asynchronous commands registered with `add_in_arrival_order`: the same, but each call takes
//    its place in the command's line on the dispatching thread, and its body waits until the
//    bodies of all earlier calls of that command have ended.
// Names that match nothing return false without a reply; the bridge answers
// "Command <name> not found".
//
// Registration happens before the first dispatch; dispatch is then thread-safe.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/arrival_line.hpp"
#include "commands/invocation.hpp"
#include "commands/runtime.hpp"

namespace velmora::commands {

enum class Run { Sync, Async };

// Bodies return Result, or std::expected<void, std::string> (replied as null).
using VoidResult = std::expected<void, std::string>;

// The answer of a command that replies later (see `add_deferred`): called once, from any thread.
// Dropped without being called, it answers kUnansweredText, so a call is never left hanging.
class Responder {
 public:
  static constexpr std::string_view kUnansweredText = "command ended without an answer";

  explicit Responder(std::function<void(Result)> reply) : reply_(std::move(reply)) {}
  Responder(Responder&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  ~Responder() {
    if (reply_) reply_(std::unexpected(std::string(kUnansweredText)));
  }

  void operator()(Result result) {
    if (auto reply = std::exchange(reply_, nullptr)) reply(std::move(result));
  }

 private:
  std::function<void(Result)> reply_;
};

class CommandTable {
 public:
  template <class Body, class... Specs>
  void add(std::string name, Run run, Body body, Specs... specs) {
    entries_.push_back(
        Entry{std::move(name), run, std::make_shared<const Arm>(make_arm(std::move(body), std::move(specs)...)),
              std::nullopt});
  }

  // An asynchronous command whose calls take effect in the order they arrived: their arguments are
  // read in parallel as for any asynchronous command (a large one does not hold up the next), and
  // each body runs after the bodies of all earlier calls have ended. The order is that of
  // `dispatch`, which the bridge calls from its one command thread.
  template <class Body, class... Specs>
  void add_in_arrival_order(std::string name, Body body, Specs... specs) {
    entries_.push_back(Entry{std::move(name), Run::Async,
                             std::make_shared<const Arm>(make_arm(std::move(body), std::move(specs)...)),
                             ArrivalLine()});
  }

  // A command whose answer comes later, from whatever it waits for (a dialog, say), without holding
  // a thread meanwhile: it runs on the command thread like a synchronous one, reads its arguments
  // (a failure replies at once), then its body gets the values and a Responder as the last
  // argument and must return without waiting.
  template <class Body, class... Specs>
  void add_deferred(std::string name, Body body, Specs... specs) {
    entries_.push_back(Entry{std::move(name), Run::Sync,
                             std::make_shared<const Arm>(make_deferred_arm(std::move(body), std::move(specs)...)),
                             std::nullopt});
  }

  // As `add_deferred`, but an asynchronous command: its arguments are read and its body started on
  // the asynchronous pool. For bodies that hand long blocking work (a network exchange) to the
  // blocking pool and answer from there, so no asynchronous worker waits meanwhile.
  template <class Body, class... Specs>
  void add_deferred_async(std::string name, Body body, Specs... specs) {
    entries_.push_back(Entry{std::move(name), Run::Async,
                             std::make_shared<const Arm>(make_deferred_arm(std::move(body), std::move(specs)...)),
                             std::nullopt});
  }

  // True when a command of that name exists; it then has replied or will reply from its task
  // (the invocation has been consumed). False: the invocation is left untouched, unreplied.
  // An asynchronous command without a runtime in `invocation.app` runs on the calling thread.
  bool dispatch(Invocation&& invocation) const;

  bool contains(std::string_view name) const;
  // How the command of that name runs; nullopt when there is none.
  std::optional<Run> run_of(std::string_view name) const;
  std::vector<std::string> names() const;
  std::size_t size() const { return entries_.size(); }

 private:
  // Reads the arguments and runs the body (after waiting for the place's turn, when the call has
  // one); replies through the invocation.
  using Arm = std::function<void(Invocation&, const ArrivalLine::Place*)>;

  struct Entry {
    std::string name;
    Run run;
    // Shared with the tasks of asynchronous calls, which may outlive the table.
    std::shared_ptr<const Arm> arm;
    // Only for commands whose calls take effect in arrival order.
    std::optional<ArrivalLine> line;
  };

  template <class Body, class... Specs>
  static Arm make_arm(Body body, Specs... specs) {
    return [body = std::move(body), specs = std::make_tuple(std::move(specs)...)](
               Invocation& inv, const ArrivalLine::Place* place) {
      Result result = run_arm(inv, body, specs, place);
      // The reply is sent outside the guard of run_arm: a reply channel that throws is never
      // answered a second time.
      if (inv.reply) inv.reply(std::move(result));
    };
  }

  template <class Body, class... Specs>
  static Arm make_deferred_arm(Body body, Specs... specs) {
    return [body = std::move(body), specs = std::make_tuple(std::move(specs)...)](Invocation& inv,
                                                                                  const ArrivalLine::Place*) {
      std::optional<Responder> responder;
      Result failure = Json(nullptr);
      try {
        ArgumentContext ctx{inv.command, inv.payload, inv.window, inv.app};
        std::string text;
        auto values = read_all(ctx, text, specs, std::index_sequence_for<Specs...>{});
        if (!values) {
          failure = std::unexpected(std::move(text));
        } else {
          responder.emplace(std::move(inv.reply));
          std::apply([&](auto&&... v) { body(std::move(v)..., std::move(*responder)); }, std::move(*values));
          return;
        }
      } catch (const std::exception& e) {
        failure = std::unexpected(std::string(e.what()));
      } catch (...) {
        failure = std::unexpected(std::string("unknown failure"));
      }
      // An argument failure, or a body that threw before it took its Responder.
      if (responder) {
        (*responder)(std::move(failure));
      } else if (inv.reply) {
        inv.reply(std::move(failure));
      }
    };
  }

  // Reads the arguments and runs the body. An exception from a record reader or a body becomes
  // the call's failure, so that no exception crosses the command boundary and the page's call
  // is still answered once.
  template <class Body, class... Specs>
  static Result run_arm(Invocation& inv, const Body& body, const std::tuple<Specs...>& specs,
                        const ArrivalLine::Place* place) {
    try {
      ArgumentContext ctx{inv.command, inv.payload, inv.window, inv.app};
      std::string failure;
      auto values = read_all(ctx, failure, specs, std::index_sequence_for<Specs...>{});
      if (!values) return std::unexpected(std::move(failure));
      if (place) place->wait_turn();
      return to_result(std::apply(body, std::move(*values)));
    } catch (const std::exception& e) {
      return std::unexpected(std::string(e.what()));
    } catch (...) {
      return std::unexpected(std::string("unknown failure"));
    }
  }

  template <class... Specs, std::size_t... I>
  static auto read_all(const ArgumentContext& ctx, std::string& failure, const std::tuple<Specs...>& specs,
                       std::index_sequence<I...>)
      -> std::optional<std::tuple<typename Specs::value_type...>> {
    std::tuple<std::optional<typename Specs::value_type>...> slots;
    bool ok = true;
    // The fold stops at the first failure: later specs are not read.
    ((ok = ok && read_one(ctx, failure, std::get<I>(specs), std::get<I>(slots))), ...);
    if (!ok) return std::nullopt;
    return std::tuple<typename Specs::value_type...>{std::move(*std::get<I>(slots))...};
  }

  template <class Spec>
  static bool read_one(const ArgumentContext& ctx, std::string& failure, const Spec& spec,
                       std::optional<typename Spec::value_type>& slot) {
    auto value = spec.read(ctx);
    if (!value) {
      failure = std::move(value.error());
      return false;
    }
    slot.emplace(std::move(*value));
    return true;
  }

  static Result to_result(Result r) { return r; }
  static Result to_result(VoidResult r) {
    if (!r) return std::unexpected(std::move(r.error()));
    return Json(nullptr);
  }

  std::vector<Entry> entries_;
};

// "Command <name> not found": the bridge's answer when `dispatch` returned false.
std::string command_not_found_text(std::string_view name);

}  // namespace velmora::commands
