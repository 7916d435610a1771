// Standard input and output as raw file descriptors: no stdio buffers, so a secret is never copied
// into memory the helper cannot clear. Single-threaded.
#pragma once

#include "credentials/helper_flow.hpp"

namespace pemblor::credentials {

class FdStreams final : public HelperStreams {
 public:
  FdStreams(int input, int output) : input_(input), output_(output) {}
  bool both_pipes() override;
  bool read_exact(std::span<unsigned char> into) override;
  void write_all(std::span<const unsigned char> bytes) override;

 private:
  int input_;
  int output_;
  bool output_failed_ = false;
};

}  // namespace pemblor::credentials
