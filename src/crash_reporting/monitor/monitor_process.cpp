/*
 * Holds both ends of the monitor's start-up. The parent makes a private folder, names a random
 * socket path in it, and spawns its own executable with that path and its process id in two
 * environment variables; the child recognises itself by the first and parses both. The text
 * monitor_environment writes and the text parse_monitor_settings accepts must change together. The
 * parent only names the socket and does not create it.
 */
#include "crash_reporting/monitor/monitor_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace vantrel::crash_monitor {

namespace {

bool starts_with_variable(std::string_view entry, std::string_view name) {
  // The size test keeps the index in range. The '=' test matters because the server variable's
  // name is also the beginning of the pid variable's name.
  return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
}

}  // namespace

// lstat looks at a link itself, so a link to a folder fails the folder test. Mode 0700 passes and
// 0750 does not. A null path gives false.
bool is_private_folder(const char* path) {
  struct stat st {};
  return path && path[0] == '/' && lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

bool is_monitor_process() { return std::getenv(kServerVariable) != nullptr; }

std::optional<MonitorSettings> parse_monitor_settings(const char* server, const char* pid) {
  if (!server || !pid) return std::nullopt;
  std::string_view s(server), p(pid);
  constexpr std::string_view kPath = "path:";
  // "path:/run/x" passes; "path:" alone and "path:run/x" do not. The size test comes before the
  // index it protects.
  if (s.substr(0, kPath.size()) != kPath || s.size() <= kPath.size() || s[kPath.size()] != '/') return std::nullopt;
  MonitorSettings out;
  out.socket_path = std::string(s.substr(kPath.size()));
  // An equal length is refused too, since the address also needs a terminating zero.
  if (out.socket_path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), out.parent);
  // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only the
  // end test refuses it.
  if (ec != std::errc{} || end != p.data() + p.size() || out.parent <= 1) return std::nullopt;
  return out;
}

std::vector<std::string> monitor_environment(const char* const* parent_environment, const MonitorSettings& settings) {
  std::vector<std::string> out;
  for (auto* e = parent_environment; e && *e; ++e) {
    // Inherited values are dropped, because getenv could find an older duplicate before the new
    // one.
    if (starts_with_variable(*e, kServerVariable) || starts_with_variable(*e, kPidVariable)) continue;
    out.emplace_back(*e);
  }
  out.push_back(std::string(kServerVariable) + "=path:" + settings.socket_path);
  out.push_back(std::string(kPidVariable) + "=" + std::to_string(settings.parent));
  return out;
}

std::optional<std::string> make_private_folder() {
  std::vector<std::string> bases;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); is_private_folder(runtime)) bases.emplace_back(runtime);
  const char* tmp = std::getenv("TMPDIR");
  bases.emplace_back(tmp && tmp[0] == '/' ? tmp : "/tmp");
  for (const auto& base : bases) {
    // Leave room in the socket's address for its file name.
    std::string pattern = base + "/vantrel-crash-XXXXXX";
    // Adds a slash, the 12-character prefix and a 36-character UUID. Under /tmp the pattern has 25
    // characters, so the path comes to 74.
    if (pattern.size() + 1 + std::strlen(kSocketPrefix) + 36 >= sizeof(sockaddr_un{}.sun_path)) continue;
    if (mkdtemp(pattern.data())) return pattern;  // mkdtemp makes it 0700
  }
  return std::nullopt;
}

std::string random_uuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

std::optional<Monitor> start_monitor(const std::vector<std::string>& arguments, std::string& error) {
  auto folder = make_private_folder();
  if (!folder) {
    error = "no private folder for the crash monitor: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  MonitorSettings settings{*folder + "/" + kSocketPrefix + random_uuid(), getpid()};
  auto environment = monitor_environment(environ, settings);
  std::vector<char*> envp;
  // These pointers reach into the strings of environment, as argv's do into words; neither vector
  // may change before posix_spawn returns.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The executable itself, by the kernel's link, so an executable replaced on disk still
  // starts the same program.
  std::vector<std::string> words{"vantrel-crash-monitor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The monitor reads and writes nothing of the parent's standard streams but its error output.
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&streams, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/proc/self/exe", &streams, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&streams);
  // posix_spawn returns its error number instead of setting errno. The folder is still empty here,
  // so rmdir can remove it.
  if (rc != 0) {
    error = "cannot start the crash monitor: " + std::string(std::strerror(rc));
    rmdir(folder->c_str());
    return std::nullopt;
  }
  // Under a restricted ptrace policy only a named tracer may attach to this process.
  prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0);
  return Monitor{pid, settings.socket_path};
}

}  // namespace vantrel::crash_monitor
