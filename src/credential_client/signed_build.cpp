/*
 * Chooses between the helper and the direct keychain for the running program, and holds the one
 * client built from that choice. The program file is hashed, and that digest is then looked up in
 * the record lying beside it. The helper is configured only when every check passes; otherwise the
 * configuration keeps just the keychain and, if hashing worked, the build scope. The client slot
 * is shared by the getter and the installer, both of which take the same lock.
 */
#include "credential_client/signed_build.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "credential_client/file_digest.hpp"
#include "platform/secret_service/secret_service_keychain.hpp"

namespace velmora::credential_client {
namespace {

// A function-local static is built on first call, so the lock is ready even if another file's
// static initialiser needs it.
std::mutex& client_lock() {
  static std::mutex lock;
  return lock;
}

// Call only with client_lock() held, since the returned reference gives bare access to the shared
// pointer.
std::shared_ptr<CredentialClient>& client_slot() {
  static std::shared_ptr<CredentialClient> client;
  return client;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// Only the record's side is lowercased, so `own_digest` must already be lowercase. Each line is
// split at its first space and the whole rest must equal the digest: two spaces or a trailing
// carriage return prevent a match. A last line without a newline is still examined.
bool record_names_digest(std::string_view record, std::string_view own_digest) {
  if (own_digest.size() != 64) return false;
  while (!record.empty()) {
    const auto end = record.find('\n');
    const std::string_view line = record.substr(0, end);
    const auto space = line.find(' ');
    if (space != std::string_view::npos && lower(line.substr(space + 1)) == own_digest) return true;
    if (end == std::string_view::npos) break;
    record.remove_prefix(end + 1);
  }
  return false;
}

ClientConfig config_for_program(const std::string& executable_path, std::shared_ptr<platform::Keychain> keychain) {
  ClientConfig config;
  config.keychain = std::move(keychain);
  const auto own_digest = file_sha256_hex(executable_path);
  if (own_digest) config.build_scope = *own_digest;

  const std::filesystem::path folder = std::filesystem::path(executable_path).parent_path();
  const std::string helper = (folder / "PemblorCredentials").string();
  std::ifstream record_file(folder / "velmora.sha256");
  std::error_code error;
  // The error code overload keeps a missing helper from throwing; it simply counts as no regular
  // file.
  if (!own_digest || !record_file || !std::filesystem::is_regular_file(helper, error)) return config;
  std::ostringstream record;
  record << record_file.rdbuf();
  if (!record_names_digest(record.str(), *own_digest)) return config;
  // The digest is the one recorded at build time, not one measured from the helper file here.
  config.helper = HelperRoad{helper, std::string(pinned_helper_digest())};
  return config;
}

CredentialClient& process_credential_client() {
  std::lock_guard hold(client_lock());
  auto& client = client_slot();
  if (!client) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    client = std::make_shared<CredentialClient>(config_for_program(
        error ? std::string() : self.string(), std::make_shared<platform::secret_service::SecretServiceKeychain>()));
  }
  return *client;
}

// Replacing the client drops the slot's ownership of the previous one, so references obtained
// earlier stay valid only if someone else still owns it. Installing before first use avoids
// building the default client.
void install_process_credential_client(std::shared_ptr<CredentialClient> client) {
  std::lock_guard hold(client_lock());
  client_slot() = std::move(client);
}

}  // namespace velmora::credential_client
