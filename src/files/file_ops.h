#pragma once
// The file operations the file bridge needs, behind one interface so that its rules can be
// exercised without a disk where that is simpler. Every call answers like the kernel does:
// a non-negative result, or the negated error number.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace vantrel::files {

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const std::string& path, int flags) = 0;
  virtual int openat(int dirfd, const std::string& name, int flags, mode_t mode) = 0;
  virtual int fstat(int fd, struct stat& out) = 0;
  // Follows symbolic links.
  virtual int stat(const std::string& path, struct stat& out) = 0;
  // One read or write; an interrupted call is repeated by the implementation.
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
  // Forces data and metadata of `fd` to permanent storage.
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int unlinkat(int dirfd, const std::string& name) = 0;
};

// The real system calls.
std::shared_ptr<FileOps> system_file_ops();

// Owns one descriptor and closes it through the same operations that opened it.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(std::shared_ptr<FileOps> ops, int fd) : ops_(std::move(ops)), fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : ops_(std::move(other.ops_)), fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      ops_ = std::move(other.ops_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now; answers the close's own result (0 or the negated error number).
  int reset() {
    int rc = 0;
    if (fd_ >= 0 && ops_) rc = ops_->close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  std::shared_ptr<FileOps> ops_;
  int fd_ = -1;
};

}  // namespace vantrel::files
