#include "credentials/helper_flow.hpp"

#include <array>
#include <string>

#include "credentials/request_frame.hpp"
#include "credentials/service_name.hpp"
#include "credentials/wipe.hpp"

namespace pemblor::credentials {
namespace {

constexpr int exit_refused = 1;

int answer(HelperStreams& streams, unsigned char status) {
  streams.write_all(std::span(&status, 1));
  return status == status_failed ? 1 : 0;
}

// Steps after the frame was accepted; returns the status byte, or nothing when the load answer
// (found status and secret) was already written.
std::optional<unsigned char> perform(const CredentialRequestFrame& frame, const std::string& service,
                                     const std::string& account, std::span<const unsigned char> secret,
                                     ParentGuard& parent, HelperStreams& streams, HelperKeychain& keychain) {
  Lookup lookup = Lookup::failed;
  // The parent is checked once more right before the keyring is touched: a parent that exited (its
  // id handed to another process) or replaced its program while we read the frame gets nothing.
  if (keychain.open_unlocked() && parent.unchanged()) {
    lookup = keychain.find(service, account, frame.op == CredentialOp::load);
  }
  switch (frame.op) {
    case CredentialOp::load: {
      if (lookup == Lookup::not_found) return status_done;
      if (lookup != Lookup::found) return status_failed;
      const auto stored = keychain.found_secret();
      if (stored.size() > max_secret_length) return status_failed;
      const unsigned char found = status_found;
      streams.write_all(std::span(&found, 1));
      if (!stored.empty()) streams.write_all(stored);
      return std::nullopt;
    }
    case CredentialOp::store:
      if (lookup == Lookup::not_found) return keychain.add(service, account, secret) ? status_done : status_failed;
      if (lookup == Lookup::found) return keychain.replace_found(secret) ? status_done : status_failed;
      return status_failed;
    case CredentialOp::remove:
      if (lookup == Lookup::not_found) return status_done;
      if (lookup == Lookup::found) return keychain.delete_found() ? status_done : status_failed;
      return status_failed;
  }
  return status_failed;
}

}  // namespace

int credential_helper_main(ParentGuard& parent, HelperStreams& streams, HelperKeychain& keychain) {
  // Refuse a foreign parent, or standard input and output left on files or sockets someone else
  // reads, before reading anything that may have been sent.
  if (!streams.both_pipes()) return answer(streams, status_failed);
  const auto identity = parent.identify();
  if (!identity || !parent.unchanged()) return answer(streams, status_failed);

  std::array<unsigned char, frame_header_size> header{};
  if (!streams.read_exact(header)) return exit_refused;
  const auto frame = decode_frame_header(header);
  if (!frame) return exit_refused;

  std::string account(frame->account_length, '\0');
  if (!streams.read_exact(std::span(reinterpret_cast<unsigned char*>(account.data()), account.size()))) {
    return exit_refused;
  }
  if (!account_name_allowed(frame->kind, account)) return exit_refused;

  SecretBuffer secret(frame->data_length);
  if (frame->data_length != 0 && (!secret.allocated() || !streams.read_exact(secret.bytes()))) return exit_refused;

  const std::string service = service_name(frame->kind, *identity);
  const auto status = perform(*frame, service, account, secret.bytes(), parent, streams, keychain);
  if (!status) return 0;
  return answer(streams, *status);
}

}  // namespace pemblor::credentials
