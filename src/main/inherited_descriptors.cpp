/*
 * Closes the descriptors from 3 upwards in one system call, or in a loop where that call fails.
 */
#include "main/inherited_descriptors.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace velmora::app_main {

namespace {
constexpr int kFirstInherited = 3;
// The kernel's default ceiling on descriptor numbers (fs.nr_open).
constexpr rlim_t kDescriptorCeiling = 1 << 20;
}  // namespace

void close_inherited_descriptors() {
  // ~0U as the last number means no upper end.
  if (::close_range(kFirstInherited, ~0U, 0) == 0) return;
  close_inherited_descriptors_one_by_one();
}

void close_inherited_descriptors_one_by_one() {
  rlimit limit{};
  // A soft limit of 4096 gives 3 to 4095; an unlimited one stops at 1048575.
  const rlim_t end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min(limit.rlim_cur, kDescriptorCeiling) : 1024;
  for (rlim_t fd = kFirstInherited; fd < end; ++fd) ::close(static_cast<int>(fd));
}

}  // namespace velmora::app_main
