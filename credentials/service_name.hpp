// The keyring service name an item is stored under: the kind's base name, the release channel and
// architecture, and ".qa" for items of a QA build of the main program, so production and QA builds
// never see each other's items. Pure; safe from any thread.
#pragma once

#include <string>

#include "credentials/parent_identity.hpp"
#include "credentials/request_frame.hpp"

namespace pemblor::credentials {

// e.g. "com.pemblor.desktop.stable-v1.x86_64" or "com.pemblor.desktop.login-password.stable-v1.x86_64.qa"
std::string service_name(CredentialKind kind, ParentIdentity parent);

}  // namespace pemblor::credentials
