/*
 * Registers two deferred commands that answer from a run_blocking task. The feedback command works
 * in two stages: the check runs in the command body and can refuse at once, and the task sends
 * only the request the check produced. The diagnostics command has no such first stage and no
 * failure answer of its own.
 */
#include "app/feedback_commands.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/blocking_work.hpp"
#include "app_state/app_state.hpp"
#include "feedback_network/feedback_exchange.hpp"
#include "feedback_network/feedback_request.hpp"
#include "feedback_network/multipart_body.hpp"
#include "request_diagnostics/connectivity_checks.hpp"
#include "service_client/trace_id.hpp"

namespace velmora::app {

void register_feedback_http_request(commands::CommandTable& table) {
  namespace fn = feedback_network;
  using commands::arg::Optional;
  using commands::arg::String;
  using Parts = std::vector<fn::FeedbackPart>;
  table.add_deferred_async(
      "feedback_http_request",
      [](std::string path, std::string method, std::optional<std::string> body, std::optional<Parts> parts,
         std::string authorization, std::optional<std::string> idempotency_key, commands::CallingWindow window,
         commands::AppHandle app, commands::Responder respond) {
        // A multipart boundary must not occur inside a part, so it is made anew from a trace id
        // for each call. The check receives it because the request it builds depends on it.
        const std::string boundary = "pemblor-" + service_client::new_trace_id();
        // The label is taken from the calling window, not from an argument the front end fills in.
        // The other values are moved into the call and must not be used after it.
        auto request = fn::check_feedback_call(window.label,
                                               {std::move(path), std::move(method), std::move(body), std::move(parts),
                                                std::move(authorization), std::move(idempotency_key)},
                                               boundary);
        // A refusal has to be answered here, while `respond` is still held by this body; no task
        // is started for it.
        if (!request) {
          respond(std::unexpected(std::move(request.error())));
          return;
        }
        // From this move on, the answer must go through the shared pointer, which the copyable
        // task can hold.
        auto answer = std::make_shared<commands::Responder>(std::move(respond));
        // The request is kept on the heap because the body may return while the task is still
        // waiting or sending. Without a runtime the task runs in place, and the answer is given
        // before the body returns.
        auto checked = std::make_shared<fn::FeedbackRequest>(std::move(*request));
        run_blocking(app, [answer, checked] {
          auto result = fn::send_feedback_request(*checked);
          if (result) {
            (*answer)(commands::Reply(fn::feedback_answer_json(*result)));
          } else {
            (*answer)(std::unexpected(std::move(result.error())));
          }
        });
      },
      String{"path"}, String{"method"}, Optional{String{"body"}},
      Optional{commands::arg::Record<Parts>{"parts", &fn::read_feedback_parts}}, String{"authorization"},
      Optional{String{"idempotencyKey"}}, commands::arg::Window{}, commands::arg::App{});
}

void register_get_auth_diagnostics(commands::CommandTable& table) {
  table.add_deferred_async(
      "get_auth_diagnostics",
      [](std::shared_ptr<app_state::AppState> state, commands::AppHandle app, commands::Responder respond) {
        auto answer = std::make_shared<commands::Responder>(std::move(respond));
        // The task holds `state` itself, so it stays alive until the probes are done. The data
        // home is looked up when the task runs, not when the command arrived.
        run_blocking(app, [answer, state] {
          (*answer)(commands::Json(
              request_diagnostics::auth_diagnostics(state->current_data_home(), service_client::default_service_road())));
        });
      },
      commands::arg::State<app_state::AppState>{"state"}, commands::arg::App{});
}

}  // namespace velmora::app
