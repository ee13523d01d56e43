/*
 * Gives the system calls one return convention, a non-negative result or the negated errno, so
 * callers need not read errno. Calls that a signal may interrupt share one retry loop; the others
 * run once. The object is stateless and shared.
 */
#include "files/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::files {

namespace {

// A call that fails with ENOENT (2) answers -2, in the call's own return type, so an ssize_t keeps
// its width.
template <class F>
auto retrying(F call) -> decltype(call()) {
  for (;;) {
    auto rc = call();
    if (rc >= 0) return rc;
    if (errno != EINTR) return -static_cast<decltype(rc)>(errno);
  }
}

class SystemFileOps final : public FileOps {
 public:
  // No mode is passed on, so `flags` must not contain O_CREAT; creating a file goes through
  // `openat`.
  int open(const std::string& path, int flags) override {
    return retrying([&] { return ::open(path.c_str(), flags); });
  }
  int openat(int dirfd, const std::string& name, int flags, mode_t mode) override {
    return retrying([&] { return ::openat(dirfd, name.c_str(), flags, mode); });
  }
  int fstat(int fd, struct stat& out) override { return ::fstat(fd, &out) == 0 ? 0 : -errno; }
  int stat(const std::string& path, struct stat& out) override { return ::stat(path.c_str(), &out) == 0 ? 0 : -errno; }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    return retrying([&] { return ::read(fd, buffer, size); });
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    return retrying([&] { return ::write(fd, buffer, size); });
  }
  int fsync(int fd) override {
    return retrying([&] { return ::fsync(fd); });
  }
  // A close is never repeated on Linux: the descriptor is gone even when it reports EINTR.
  int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
  // Flag 0 removes files, not directories.
  int unlinkat(int dirfd, const std::string& name) override {
    return ::unlinkat(dirfd, name.c_str(), 0) == 0 ? 0 : -errno;
  }
};

}  // namespace

std::shared_ptr<FileOps> system_file_ops() {
  static auto ops = std::make_shared<SystemFileOps>();
  return ops;
}

}  // namespace vantrel::files
