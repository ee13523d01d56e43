/*
 * Opens a source file by path and either reads it whole or hands over the open descriptor. Both
 * ways open first and then examine the descriptor, so type and size belong to the very file that
 * was opened, even if the path is replaced meanwhile. A guard closes the descriptor on early
 * returns.
 */
#include "source_files/source_reader.h"

#include <fcntl.h>

#include <algorithm>

#include "files/os_error.h"
#include "source_files/messages.h"

namespace vantrel::files {

namespace {

struct Closer {
  FileOps& ops;
  int fd;
  ~Closer() {
    if (fd >= 0) ops.close(fd);
  }
};

}  // namespace

Result<std::vector<std::uint8_t>> read_source(FileOps& ops, const std::string& path) {
  using namespace source_messages;
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check could
  // refuse it.
  int fd = ops.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(-fd));
  Closer closer{ops, fd};

  struct stat info {};
  if (int rc = ops.fstat(fd, info); rc < 0) return fail(os_error_text(-rc));
  if (!S_ISREG(info.st_mode)) return fail(kNotRegular);

  // One byte over the limit is enough to tell a file of exactly 104857600 bytes from a larger one,
  // without reading the rest.
  const std::uint64_t cap = kMaxSourceBytes + 1;
  std::uint64_t expected = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  std::vector<std::uint8_t> bytes;
  // The size on record is a hint: the file may grow or shrink while it is read.
  bytes.resize(std::min<std::uint64_t>(std::max<std::uint64_t>(expected + 1, 64 * 1024), cap));
  std::uint64_t filled = 0;
  for (;;) {
    // A 10-byte file starts with a buffer of 65536 bytes and never gets here with it full. A full
    // buffer doubles, say from 65536 to 131072, up to the cap.
    if (filled == bytes.size()) {
      if (filled >= cap) break;
      bytes.resize(std::min<std::uint64_t>(bytes.size() * 2, cap));
    }
    ssize_t n = ops.read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) return fail(os_error_text(static_cast<int>(-n)));
    if (n == 0) break;
    filled += static_cast<std::uint64_t>(n);
  }
  if (filled > kMaxSourceBytes) return fail(kTooLarge);
  bytes.resize(filled);
  return bytes;
}

Result<std::shared_ptr<FileHandoff>> open_source(std::shared_ptr<FileOps> ops, const std::string& path) {
  using namespace source_messages;
  int fd = ops->open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(-fd));
  Closer closer{*ops, fd};
  struct stat info {};
  if (int rc = ops->fstat(fd, info); rc < 0) return fail(os_error_text(-rc));
  if (!S_ISREG(info.st_mode)) return fail(kNotRegular);
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxSourceBytes) return fail(kTooLarge);
  // The handoff owns the descriptor from here on.
  closer.fd = -1;
  return std::make_shared<FileHandoff>(fd, static_cast<std::uint64_t>(info.st_size), kReadIncomplete,
                                       [ops](int fd) { ops->close(fd); });
}

}  // namespace vantrel::files
