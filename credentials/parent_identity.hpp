// Which build of the main program started the helper, if any.
//
// The helper answers only the genuine `velmora`: the executable installed in the same folder as the
// helper, whose SHA-256 was recorded when it was built or installed. The record is the file
// "velmora.sha256" beside the helper, one line per identity the executable may have:
//   production <64 hex digits>
//   qa <64 hex digits>
// A build writes the line of its own identity; the identity a parent matches selects which items it
// may reach (see service_name.hpp). The record is trusted only when no one but root or the helper's
// owner can change it (checked where it is read, not here).
// Pure functions; safe from any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pemblor::credentials {

enum class ParentIdentity { production, qa };

using Sha256Digest = std::array<unsigned char, 32>;

struct RecordedDigests {
  std::optional<Sha256Digest> production;
  std::optional<Sha256Digest> qa;
};

// Nothing when any line is not "production <hex>" or "qa <hex>" (64 hex digits, either case), a
// label repeats, or no line is present. A final newline is optional.
std::optional<RecordedDigests> parse_recorded_digests(std::string_view text);

// The parent is genuine when its executable is exactly `expected_executable` (the `velmora` beside
// the helper) and its digest matches a recorded one; production is tried before QA.
std::optional<ParentIdentity> identify_parent(const RecordedDigests& recorded, std::string_view parent_executable,
                                              std::string_view expected_executable, const Sha256Digest& parent_digest);

}  // namespace pemblor::credentials
