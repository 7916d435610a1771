#include "credentials/service_name.hpp"

namespace pemblor::credentials {

std::string service_name(CredentialKind kind, ParentIdentity parent) {
  // The architecture part is fixed text: the main program addresses the same names when it reaches
  // the keyring directly, whatever machine it runs on.
  std::string name = kind == CredentialKind::token_or_session ? "com.pemblor.desktop" : "com.pemblor.desktop.login-password";
  name += ".stable-v1.x86_64";
  if (parent == ParentIdentity::qa) name += ".qa";
  return name;
}

}  // namespace pemblor::credentials
