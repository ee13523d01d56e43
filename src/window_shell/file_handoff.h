#pragma once
// An open, already checked file whose bytes answer a command. When the page asked for it, the
// backend hands the descriptor to the page's web process beside the channel; the holder closes
// its own descriptor when the last reference goes, on every path.
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

struct FileHandoff {
  using Closer = std::function<void(int)>;
  FileHandoff(int fd, std::uint64_t size, std::string incomplete, Closer closer = [](int fd) { ::close(fd); })
      : fd(fd), size(size), incomplete(std::move(incomplete)), closer_(std::move(closer)) {}
  FileHandoff(const FileHandoff&) = delete;
  FileHandoff& operator=(const FileHandoff&) = delete;
  ~FileHandoff() {
    if (fd >= 0) closer_(fd);
  }

  int fd;
  std::uint64_t size;      // the bytes to deliver, from the start of the file
  std::string incomplete;  // the sentence for the page when fewer bytes can be read

 private:
  Closer closer_;
};

}  // namespace vantrel
