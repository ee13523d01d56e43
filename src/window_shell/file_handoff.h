#pragma once
// An open, already checked file whose bytes answer a command, or a new file that the page's
// bytes are to fill. When the page asked for it, the backend hands the descriptor to the page's
// web process beside the channel; the holder closes its own descriptor when the last reference
// goes, on every path.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "window_shell/command.h"

namespace vantrel {

struct FileHandoff {
  using Closer = std::function<void(int)>;
  FileHandoff(
      int fd, std::uint64_t size, std::string incomplete, Closer closer = [](int fd) { ::close(fd); })
      : fd(fd), size(size), incomplete(std::move(incomplete)), closer_(std::move(closer)) {}
  FileHandoff(const FileHandoff&) = delete;
  FileHandoff& operator=(const FileHandoff&) = delete;
  ~FileHandoff() {
    if (fill_answer) fill_answer(EIO);  // never filled: the command's clean-up still runs
    if (fd >= 0) closer_(fd);
  }

  int fd;
  std::uint64_t size;      // the bytes to deliver, from the start of the file
  std::string incomplete;  // the sentence for the page when fewer bytes can be read
  // For a file to fill: called once with 0 or the error number of the page's write, and
  // answers the command.
  std::function<Answer(int)> fill_answer;

 private:
  Closer closer_;
};

}  // namespace vantrel
