/*
 * Works out which program started this process and later confirms it is still the same one.
 * identify() finds its own folder through /proc/self/exe, loads the digests recorded there, hashes
 * the parent's running executable and leaves the verdict to identify_parent. It also stores the
 * parent id, link text, device and inode; unchanged() compares fresh readings with these, so
 * identify() has to succeed first.
 */
#include "credentials/proc_parent_guard.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <memory>

namespace pemblor::credentials {
namespace {

constexpr off_t max_record_size = 4096;

// Owns one descriptor. A negative value stands for a failed open and is not closed; copying is
// deleted because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string read_link(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  // readlink adds no terminating NUL and cuts long targets silently, so a completely filled buffer
  // counts as truncated and gives an empty string, like an error.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string proc_exe(pid_t pid) { return "/proc/" + std::to_string(pid) + "/exe"; }

// Reads a whole file descriptor into `text`, at most `limit` bytes; false on a read error or more.
bool read_all(int fd, std::string& text, std::size_t limit) {
  std::array<char, 4096> chunk{};
  while (true) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (text.size() + static_cast<std::size_t>(got) > limit) return false;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::optional<Sha256Digest> sha256_of(int fd) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::array<unsigned char, 65536> chunk{};
  while (true) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(got)) != 1) return std::nullopt;
  }
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
  return digest;
}

std::optional<RecordedDigests> read_record(const std::string& path) {
  // O_NOFOLLOW fails the open when the last path component is a symbolic link. The checks below
  // use this descriptor, so they describe the very file that is then read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Whoever can rewrite the record can make any program the "genuine" parent.
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) return std::nullopt;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
  if (info.st_size > max_record_size) return std::nullopt;
  std::string text;
  // The limit is applied again because the file can grow after fstat.
  if (!read_all(fd.get(), text, max_record_size)) return std::nullopt;
  return parse_recorded_digests(text);
}

}  // namespace

std::optional<ParentIdentity> ProcParentGuard::identify() {
  parent_ = ::getppid();
  // 1 or lower: the parent is gone and the helper was handed to init.
  if (parent_ <= 1) return std::nullopt;

  const std::string self = read_link("/proc/self/exe");
  const auto slash = self.rfind('/');
  // Also catches a failed read_link, since an empty string has no slash. For /opt/app/helper the
  // folder becomes /opt/app/.
  if (slash == std::string::npos) return std::nullopt;
  const std::string folder = self.substr(0, slash + 1);

  const auto recorded = read_record(folder + "velmora.sha256");
  if (!recorded) return std::nullopt;

  // The executable is hashed through the process's own link, not its path, so the digest is of the
  // program the parent actually runs even if the file at the path was swapped meanwhile.
  executable_ = read_link(proc_exe(parent_));
  Fd exe(::open(proc_exe(parent_).c_str(), O_RDONLY | O_CLOEXEC));
  if (executable_.empty() || exe.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(exe.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  const auto digest = sha256_of(exe.get());
  if (!digest) return std::nullopt;
  return identify_parent(*recorded, executable_, folder + "velmora", *digest);
}

bool ProcParentGuard::unchanged() {
  // parent_ is 0 until identify() runs. When the parent exits, the kernel gives this process a new
  // one and the ids differ.
  if (parent_ <= 1 || ::getppid() != parent_) return false;
  // Linux appends " (deleted)" to this link once the file is unlinked, so a removed executable
  // fails here even while the parent keeps running.
  if (read_link(proc_exe(parent_)) != executable_) return false;
  struct stat info {};
  // stat follows the link to the running file, so a different file executed from the same path
  // shows up by its device and inode.
  if (::stat(proc_exe(parent_).c_str(), &info) != 0) return false;
  return info.st_dev == device_ && info.st_ino == inode_;
}

}  // namespace pemblor::credentials
