// The parent check on Linux: the parent's executable, seen through /proc/<ppid>/exe, must be the
// `velmora` installed in the helper's own folder, and its SHA-256 must match an identity recorded
// in "velmora.sha256" beside the helper (see parent_identity.hpp). The record is trusted only when it
// is a regular file (not a link) owned by root or the helper's owner and writable by no one else.
// unchanged() re-reads the parent id and its executable, so a parent that exited or exec'd another
// program during the run is refused. Single-threaded.
#pragma once

#include <sys/types.h>

#include <string>

#include "credentials/helper_flow.hpp"

namespace pemblor::credentials {

class ProcParentGuard final : public ParentGuard {
 public:
  std::optional<ParentIdentity> identify() override;
  bool unchanged() override;

 private:
  pid_t parent_ = 0;
  std::string executable_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace pemblor::credentials
