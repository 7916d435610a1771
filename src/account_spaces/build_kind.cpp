/*
 * Turns a compile-time macro into a runtime answer, with 0 when none is defined.
 */
#include "account_spaces/build_kind.hpp"

#ifndef VELMORA_QA_BUILD
#define VELMORA_QA_BUILD 0
#endif

namespace velmora::account_spaces {

bool is_qa_build() { return VELMORA_QA_BUILD != 0; }

}  // namespace velmora::account_spaces
