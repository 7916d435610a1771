// Overwriting memory that held a secret, in a way the compiler may not drop as a dead store.
// Safe from any thread on memory the caller owns.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <span>

namespace pemblor::credentials {

void wipe(void* data, std::size_t size) noexcept;

// A heap buffer for a received secret: allocated without throwing, zeroed before it is freed.
class SecretBuffer {
 public:
  // Empty buffer (size 0) when size is 0; check `allocated()` otherwise.
  explicit SecretBuffer(std::size_t size)
      : bytes_(size == 0 ? nullptr : new (std::nothrow) unsigned char[size]), size_(bytes_ ? size : 0) {}
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() { wipe(bytes_.get(), size_); }

  bool allocated() const { return bytes_ != nullptr; }
  std::span<unsigned char> bytes() { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_;
};

}  // namespace pemblor::credentials
