// Which kind of build this program is. A QA build (CMake option VELMORA_QA_BUILD, off by default)
// names account data spaces by the subject its front end passes; every other build is a release
// build and names them by the signed-in account only. Constant for the process; any thread.
#pragma once

namespace velmora::account_spaces {

bool is_qa_build();

}  // namespace velmora::account_spaces
