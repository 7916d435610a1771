/*
 * Turns the text of recorded digests into one optional digest per label, then matches a parent's
 * path and digest against them. Parsing is all or nothing: one malformed line discards the whole
 * record.
 */
#include "credentials/parent_identity.hpp"

namespace pemblor::credentials {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Sha256Digest> parse_digest(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Sha256Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = hex_value(hex[2 * i]), low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: "a3" gives 10 << 4 | 3 = 163.
    digest[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return digest;
}

}  // namespace

std::optional<RecordedDigests> parse_recorded_digests(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  RecordedDigests recorded;
  while (true) {
    const auto end = text.find('\n');
    // On the last line end is npos, so substr takes all that remains. An empty line has no space
    // and is refused below.
    const std::string_view line = text.substr(0, end);
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view label = line.substr(0, space);
    const auto digest = parse_digest(line.substr(space + 1));
    if (!digest) return std::nullopt;
    std::optional<Sha256Digest>* slot = label == "production" ? &recorded.production
                                        : label == "qa"       ? &recorded.qa
                                                              : nullptr;
    // Refuses an unknown label, and a repeated one rather than letting the later line win.
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    *slot = digest;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return recorded;
}

std::optional<ParentIdentity> identify_parent(const RecordedDigests& recorded, std::string_view parent_executable,
                                              std::string_view expected_executable, const Sha256Digest& parent_digest) {
  if (parent_executable.empty() || parent_executable != expected_executable) return std::nullopt;
  // An absent digest compares unequal to any value, so a label missing from the record never
  // matches.
  if (recorded.production == parent_digest) return ParentIdentity::production;
  if (recorded.qa == parent_digest) return ParentIdentity::qa;
  return std::nullopt;
}

}  // namespace pemblor::credentials
