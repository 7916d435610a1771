/*
 * Maps account verdicts to their log names and back through one shared table, so the two
 * directions agree as long as a verdict and its name appear in a single row. Both lookups scan
 * that table and compare exactly, letter case included. The JSON reader builds on the text parser
 * and lists the same table in its error, which keeps the message in step with what is accepted.
 */
#include "request_diagnostics/auth_outcome.hpp"

#include <array>
#include <utility>

#include "lib/json_value_text.hpp"

namespace velmora::request_diagnostics {
namespace {

constexpr std::array<std::pair<std::string_view, AuthOutcome>, 8> kOutcomes{{
    {"success", AuthOutcome::Success},
    {"http_error", AuthOutcome::HttpError},
    {"invalid_json", AuthOutcome::InvalidJson},
    {"invalid_envelope", AuthOutcome::InvalidEnvelope},
    {"aborted", AuthOutcome::Aborted},
    {"webview_started", AuthOutcome::WebviewStarted},
    {"webview_success", AuthOutcome::WebviewSuccess},
    {"webview_network_error", AuthOutcome::WebviewNetworkError},
}};

}  // namespace

std::string_view auth_outcome_text(AuthOutcome outcome) {
  for (const auto& [text, value] : kOutcomes) {
    if (value == outcome) return text;
  }
  // Reached by a value without a row in kOutcomes: the caller gets an empty text, so a new
  // enumerator needs a row too.
  return {};
}

std::optional<AuthOutcome> parse_auth_outcome(std::string_view text) {
  for (const auto& [name, value] : kOutcomes) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::expected<AuthOutcome, std::string> read_auth_outcome(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(lib::invalid_type(value, "enum AuthOutcome"));
  const auto& text = value.get_ref<const std::string&>();
  if (auto outcome = parse_auth_outcome(text)) return *outcome;
  std::string expected;
  for (const auto& [name, ignored] : kOutcomes) {
    expected.append(expected.empty() ? "`" : ", `").append(name).append("`");
  }
  return std::unexpected("unknown variant `" + lib::quoted_value(text) + "`, expected one of " + expected);
}

}  // namespace velmora::request_diagnostics
