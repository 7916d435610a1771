// PemblorCredentials: the keyring helper the main program starts once per operation on the account's
// refresh token, session or a saved login password. It answers only the genuine main program, takes
// no arguments, writes nothing to standard error and links nothing of the main program.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "credentials/fd_streams.hpp"
#include "credentials/helper_flow.hpp"
#include "credentials/proc_parent_guard.hpp"
#include "credentials/secret_service_keychain.hpp"

int main() {
  // Library warnings must not reach whatever standard error is attached to.
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDERR_FILENO);
    if (null_fd != STDERR_FILENO) ::close(null_fd);
  }
  // A parent that stopped reading must not decide the exit code through SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  int exit_code = 1;
  {
    pemblor::credentials::ProcParentGuard parent;
    pemblor::credentials::FdStreams streams(STDIN_FILENO, STDOUT_FILENO);
    pemblor::credentials::SecretServiceKeychain keychain;
    exit_code = pemblor::credentials::credential_helper_main(parent, streams, keychain);
  }  // the keychain zeroes any fetched secret here
  return exit_code;
}
