/*
 * Registers a deferred command whose body only packs its arguments and hands them to run_blocking;
 * the exchange and the answer both happen in that task. The argument descriptions after the lambda
 * stand in the order of its parameters, with the responder last and without one, so a change to
 * either list needs the same change in the other.
 */
#include "app/account_service_commands.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/blocking_work.hpp"
#include "app_state/app_state.hpp"
#include "auth_network/auth_http_request.hpp"
#include "diagnostics/log.hpp"

namespace velmora::app {

void register_auth_http_request(commands::CommandTable& table) {
  using commands::arg::Optional;
  using commands::arg::String;
  table.add_deferred_async(
      "auth_http_request",
      [](std::string path, std::string method, std::optional<std::string> body, std::optional<std::string> authorization,
         std::shared_ptr<app_state::AppState> state, commands::AppHandle app, commands::Responder respond) {
        // run_blocking takes a std::function, which must be copyable. The shared pointer lets the
        // task be copied while all copies use the same responder.
        auto answer = std::make_shared<commands::Responder>(std::move(respond));
        auto request = std::make_shared<auth_network::ServiceRequest>(
            auth_network::ServiceRequest{std::move(path), std::move(method), std::move(body), std::move(authorization)});
        run_blocking(app, [answer, request, state] {
          // Refers to the task's own `state`, so the writer must not be kept beyond this task. The
          // data home is asked for at each event, so a change during the exchange takes effect
          // with the next log line.
          const auth_network::LogWriter log = [&state](std::string_view event, nlohmann::json context) {
            diagnostics::write_log_line(state->current_data_home(), event, std::move(context));
          };
          auto result = auth_network::auth_http_request(*request, log);
          if (result) {
            (*answer)(commands::Reply(auth_network::auth_response_json(*result)));
          } else {
            (*answer)(std::unexpected(auth_network::auth_failure_json(result.error()).dump()));
          }
        });
      },
      String{"path"}, String{"method"}, Optional{String{"body"}}, Optional{String{"authorization"}},
      commands::arg::State<app_state::AppState>{"state"}, commands::arg::App{});
}

}  // namespace velmora::app
