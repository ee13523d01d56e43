/*
 * Runs the monitor's side of a crash. serve_parent prepares the folders and the listening socket,
 * then handles one connection at a time until the parent is gone. serve_connection checks the peer
 * and its request, takes the snapshot, writes the dump and answers; only then does the consumer
 * get the path, so the crashed process does not wait for the report. The dump is deleted after the
 * consumer returns or throws a standard exception, and the socket and folders are removed at the
 * end.
 */
#include "crash_reporting/monitor/monitor_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "crash_reporting/minidump/process_snapshot.h"
#include "crash_reporting/minidump/writer.h"
#include "crash_reporting/monitor/crash_request.h"

namespace vantrel::crash_monitor {

namespace {

constexpr int kParentCheckMs = 250;
constexpr int kRequestWaitMs = 2000;

int cannot_serve(const std::string& why) {
  std::fprintf(stderr, "crash monitor: %s\n", why.c_str());
  return kCannotServe;
}

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// An orphan is given a new parent, so getppid changes when the parent ends. Unlike a probe of the
// process id, this is not misled when the id is reused.
bool parent_alive(pid_t parent) { return getppid() == parent; }

// Reads one request from a connected peer; false when it sends nothing well-formed in time.
bool read_request(int fd, CrashRequest& request) {
  pollfd p{fd, POLLIN, 0};
  // The time limit keeps a silent peer from holding up the loop.
  if (poll(&p, 1, kRequestWaitMs) != 1) return false;
  // A SOCK_SEQPACKET socket keeps message boundaries, so one recv takes one whole request and a
  // short message shows as a smaller count. The magic and size confirm that both sides use the
  // same layout.
  auto n = recv(fd, &request, sizeof request, 0);
  return n == static_cast<ssize_t>(sizeof request) && request.magic == kRequestMagic && request.size == sizeof request;
}

bool thread_of(pid_t parent, pid_t tid) {
  struct stat st {};
  auto path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(tid);
  return tid > 0 && stat(path.c_str(), &st) == 0;
}

// Serves one connection. The dump, when one is written, is returned for the consumer.
std::optional<std::string> serve_connection(int fd, const MonitorSettings& settings, const std::string& dump_folder) {
  ucred peer{};
  socklen_t length = sizeof peer;
  // The kernel supplies these credentials, not the peer, so a connection made by another process
  // is dropped before anything is read from it.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid != settings.parent) return std::nullopt;
  CrashRequest request;
  if (!read_request(fd, request) || !thread_of(settings.parent, request.thread_id)) return std::nullopt;

  std::string error;
  std::optional<std::string> path;
  if (auto content = minidump::snapshot_process(settings.parent, exception_of(request), error)) {
    path = write_dump_file(dump_folder, minidump::encode_minidump(*content));
    if (!path) error = os_error("cannot write the minidump");
  }
  if (!path) std::fprintf(stderr, "crash monitor: %s\n", error.c_str());
  char done = 1;
  // Sent whether or not a dump was written. If the peer has gone, MSG_NOSIGNAL turns what would be
  // a SIGPIPE into an error.
  send(fd, &done, 1, MSG_NOSIGNAL);  // lets the parent's handler go on to end the process
  return path;
}

}  // namespace

std::optional<std::string> write_dump_file(const std::string& folder, const std::vector<std::uint8_t>& bytes) {
  auto path = folder + "/" + random_uuid() + ".dmp";
  // O_EXCL makes the call fail if the name already exists, so no existing file is overwritten.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  std::size_t done = 0;
  // write may take only part of the data, so done moves on by what was taken. An interrupted call
  // is repeated; any other failure ends the loop with done short of the size.
  while (done < bytes.size()) {
    auto n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that it runs even after a short write. An incomplete
  // file is removed, not returned.
  bool ok = close(fd) == 0 && done == bytes.size();
  if (!ok) unlink(path.c_str());
  return ok ? std::optional(path) : std::nullopt;
}

int serve_parent(const MonitorSettings& settings, const DumpConsumer& consume) {
  if (!parent_alive(settings.parent)) {
    // Started by some other process, or the parent ended before we got here.
    if (kill(settings.parent, 0) != 0 && errno == ESRCH) return kParentGone;
    return cannot_serve("process " + std::to_string(settings.parent) + " is not this monitor's parent");
  }
  auto folder = std::filesystem::path(settings.socket_path).parent_path().string();
  if (!is_private_folder(folder.c_str())) return cannot_serve("the socket's folder is not private: " + folder);
  auto dump_folder = folder + "/" + kDumpFolder;
  // A dump folder that already exists is accepted only if it passes the same privacy test.
  if (mkdir(dump_folder.c_str(), 0700) != 0 && !(errno == EEXIST && is_private_folder(dump_folder.c_str())))
    return cannot_serve(os_error("cannot make the dump folder " + dump_folder));

  // The socket is made under a name of its own and appears at its path only once it listens,
  // so a crash handler that finds it is answered.
  auto unready = folder + "/.new-socket";
  // Clears a leftover name, which would make bind fail.
  unlink(unready.c_str());
  int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, unready.c_str(), sizeof address.sun_path - 1);
  // The chain stops at the first failure, so permissions are set and listening has begun before
  // the rename. Renaming keeps the socket bound.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(unready.c_str(), 0600) != 0 || listen(listener, 4) != 0 ||
      rename(unready.c_str(), settings.socket_path.c_str()) != 0) {
    // The message is built before the clean-up calls, which may change errno.
    auto why = os_error("cannot listen on " + settings.socket_path);
    if (listener >= 0) close(listener);
    unlink(unready.c_str());
    return cannot_serve(why);
  }

  while (parent_alive(settings.parent)) {
    pollfd p{listener, POLLIN, 0};
    // A timeout leads back to the parent test, so the parent's end is noticed within about 250 ms
    // while no crash is being handled.
    if (poll(&p, 1, kParentCheckMs) != 1) continue;
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto dump = serve_connection(fd, settings, dump_folder);
    close(fd);
    if (dump) {
      // A failed report must not end the loop or skip the deletion below.
      try {
        consume(*dump);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "crash monitor: the crash could not be reported: %s\n", e.what());
      }
      unlink(dump->c_str());
    }
  }
  close(listener);
  // The socket and the dump folder go first, because rmdir removes only empty folders.
  unlink(settings.socket_path.c_str());
  rmdir(dump_folder.c_str());
  rmdir(folder.c_str());
  return kParentGone;
}

}  // namespace vantrel::crash_monitor
