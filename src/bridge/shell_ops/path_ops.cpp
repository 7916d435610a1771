#include "bridge/shell_ops/groups.hpp"

namespace velmora::bridge::shell_ops {

void add_path_operations(commands::CommandTable&) {}

}  // namespace velmora::bridge::shell_ops
