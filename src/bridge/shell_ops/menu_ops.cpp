#include "bridge/shell_ops/groups.hpp"

namespace velmora::bridge::shell_ops {

void add_menu_operations(commands::CommandTable&) {}

}  // namespace velmora::bridge::shell_ops
