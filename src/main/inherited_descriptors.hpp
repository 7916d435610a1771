// Descriptors a starting process did not open itself. Whoever started `velmora` may have left
// files, sockets or pipes open in it; they would pass on to every program it starts (the
// credential helper among them) and keep the starter's channels alive inside the application.
#pragma once

namespace velmora::app_main {

// Closes every descriptor above standard error. Called first thing in main, while the process has
// one thread and has opened nothing of its own.
void close_inherited_descriptors();

// The same by closing each descriptor in turn, for kernels without close_range.
void close_inherited_descriptors_one_by_one();

}  // namespace velmora::app_main
