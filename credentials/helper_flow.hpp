// One run of the credential helper: check the parent, read one request frame, perform one load,
// store or delete of a keyring item, answer with one status byte (and the secret after a found
// load). The operating-system parts are interfaces so the order of steps and every answer can be
// exercised without a real parent or keyring. Single-threaded: one run per process.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "credentials/parent_identity.hpp"

namespace pemblor::credentials {

inline constexpr unsigned char status_found = 0x01;
inline constexpr unsigned char status_done = 0x00;
inline constexpr unsigned char status_failed = 0x02;

// The process that started the helper.
class ParentGuard {
 public:
  virtual ~ParentGuard() = default;
  // Identity of the parent when it is the genuine main program; nothing refuses it. Called first.
  virtual std::optional<ParentIdentity> identify() = 0;
  // The same parent (same process, same executable) as identify() saw.
  virtual bool unchanged() = 0;
};

// Standard input and output.
class HelperStreams {
 public:
  virtual ~HelperStreams() = default;
  // True when both are pipes, the only way the main program connects to the helper.
  virtual bool both_pipes() = 0;
  // Fills `into` completely, looping over short reads; false at end of input or on a read error.
  virtual bool read_exact(std::span<unsigned char> into) = 0;
  // Writes all of `bytes`, looping over short writes; stops silently at the first failed write.
  virtual void write_all(std::span<const unsigned char> bytes) = 0;
};

enum class Lookup { found, not_found, failed };

// The user's default keyring, for one item per run. Prompts must never be shown: a locked keyring
// is an error, not a reason to ask.
class HelperKeychain {
 public:
  virtual ~HelperKeychain() = default;
  // Connects and requires the default collection to exist and be unlocked.
  virtual bool open_unlocked() = 0;
  // Looks the item up; with `load_secret` its secret is fetched too and held until the keychain is
  // destroyed (which zeroes it).
  virtual Lookup find(const std::string& service, const std::string& account, bool load_secret) = 0;
  // The secret of the found item (after find(..., true) returned found).
  virtual std::span<const unsigned char> found_secret() = 0;
  virtual bool add(const std::string& service, const std::string& account, std::span<const unsigned char> secret) = 0;
  virtual bool replace_found(std::span<const unsigned char> secret) = 0;
  // True when the found item is gone afterwards.
  virtual bool delete_found() = 0;
};

// Returns the process exit code: 1 when the answer is the failure status or nothing was answered,
// else 0. Streams that are not pipes and a parent that is not the genuine main program are
// refused with the failure status before any input is read. The keychain is used only after the
// frame was accepted.
int credential_helper_main(ParentGuard& parent, HelperStreams& streams, HelperKeychain& keychain);

}  // namespace pemblor::credentials
