/*
 * Compares a window label exactly with the one accepted label and, on a mismatch, returns the
 * refusal text its public wrapper chose; an empty or differently cased label is refused like any
 * other.
 */
#include "commands/caller_checks.hpp"

namespace velmora::commands {
namespace {

std::expected<void, std::string> require_label(std::string_view label, std::string_view wanted,
                                               std::string_view refusal) {
  if (label == wanted) return {};
  return std::unexpected(std::string(refusal));
}

}  // namespace

std::expected<void, std::string> require_main_window(std::string_view label) {
  return require_label(label, kMainWindowLabel, kNotMainWindowText);
}

std::expected<void, std::string> require_main_panel_for_data(std::string_view label) {
  return require_label(label, kMainWindowLabel, kNotMainPanelForDataText);
}

}  // namespace velmora::commands
