// The web UI's verdict on one account answer, recorded in the diagnostics log beside the engine's
// own events. Pure functions; any thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::request_diagnostics {

enum class AuthOutcome {
  Success,
  HttpError,
  InvalidJson,
  InvalidEnvelope,
  Aborted,
  WebviewStarted,
  WebviewSuccess,
  WebviewNetworkError,
};

std::string_view auth_outcome_text(AuthOutcome outcome);
std::optional<AuthOutcome> parse_auth_outcome(std::string_view text);

// The command argument's reader: a text naming one outcome, else the reader's text
// ("unknown variant `x`, expected one of `success`, ..." or "invalid type: ..., expected enum AuthOutcome").
std::expected<AuthOutcome, std::string> read_auth_outcome(const nlohmann::json& value);

}  // namespace velmora::request_diagnostics
