// Which road this process takes, decided once from the files beside the running program.
//
// On Linux "the maker's signed build" is the installed pair: PemblorCredentials and its record
// "velmora.sha256" lie in the running program's folder and the record names the running program's
// own SHA-256 (the same record the helper checks its parent against). Such a build uses the helper,
// pinned to the helper digest recorded when this program was built (`pinned_helper_digest`). Any
// other build takes the direct road, with the running program's SHA-256 as its build scope id.
//
// Threading: any thread; the process-wide client is created once, under a lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "credential_client/credential_client.hpp"

namespace velmora::credential_client {

// The helper's SHA-256 recorded at build time; empty when the build had no helper.
std::string_view pinned_helper_digest();

// True when any line of the record ("<identity> <64 hex digits>") names `own_digest`.
bool record_names_digest(std::string_view record, std::string_view own_digest);

// The configuration for the program at `executable_path` with `keychain` as its direct road.
ClientConfig config_for_program(const std::string& executable_path, std::shared_ptr<platform::Keychain> keychain);

// The client of this process: made at first use from /proc/self/exe and the desktop's Secret
// Service, unless one was installed before (the headless harness and tests install their own).
CredentialClient& process_credential_client();
void install_process_credential_client(std::shared_ptr<CredentialClient> client);

}  // namespace velmora::credential_client
