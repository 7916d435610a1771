// What the snapshot writer asks of the privacy lock: whether a protected note is open, whether an
// edit token it issued is still good, sealing a note's content, protecting a stored note, and the
// next value of the process-wide privacy epoch. The defaults are what holds while no privacy lock
// is running: every protected note counts as locked, no edit token is good, and sealing or
// protecting fails with the cipher's "unavailable" text. So without a privacy lock a save keeps
// the stored content of every protected note and never writes protected content in the clear.
//
// Threading: the hooks are called on the saving thread while the account slot's lock is held.
//
// Layering: privacy sits below storage; the snapshot writer receives these hooks from its caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

namespace velmora::privacy {

struct PrivacyHooks {
  std::function<bool(const std::string& note_id)> note_unlocked;
  std::function<bool(const std::string& note_id, const std::string& token)> edit_token_valid;
  std::function<std::expected<std::string, std::string>(const std::string& content, const std::string& note_id)>
      seal_private_text;
  std::function<std::expected<void, std::string>(const std::string& note_id)> apply_note_protection;
};

// The defaults described above.
PrivacyHooks no_privacy_lock();

// The process-wide privacy epoch: every change of protection takes the next value.
std::uint64_t next_privacy_epoch();

}  // namespace velmora::privacy
