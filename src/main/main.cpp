#include <csignal>

#include "main/inherited_descriptors.hpp"
#include "main/run_app.hpp"

int main(int argc, char** argv) {
  // Before anything can open a descriptor of its own or start a thread.
  velmora::app_main::close_inherited_descriptors();
  // A write to a pipe whose reader has gone (a child that ended early) must fail with an error
  // the writer handles, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  return velmora::app_main::run_app(argc, argv);
}
