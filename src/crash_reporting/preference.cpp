/*
 * Stores a yes-or-no setting as the absence or presence of one file. The setter and the query both
 * take the path from opt_out_file, so they agree as long as the environment does not change
 * between them. Nothing is cached, and a path that cannot be determined counts as reporting off.
 */
#include "crash_reporting/preference.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "crash_reporting/messages.h"

namespace vantrel::crash_reporting {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "com.quillforge.vantrel";
constexpr const char* kMarkerName = "disable-crash-reports";

std::string home_folder() {
  // An unset or empty HOME falls back to the password database; an empty answer means neither had
  // a folder.
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

}  // namespace

Result<std::string> opt_out_file() {
  fs::path data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') {
    data = xdg;
  } else {
    auto home = home_folder();
    if (home.empty()) return fail(text::kSettingsUnavailable);
    data = fs::path(home) / ".local" / "share";
  }
  return (data / kAppFolder / kMarkerName).string();
}

Result<void> set_crash_reporting(bool enabled) {
  auto marker = opt_out_file();
  if (!marker) return fail(marker.error());
  const std::string& path = marker.value();
  if (enabled) {
    // A missing marker is already the wanted state, so enabling twice succeeds.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return fail(text::kCouldNotSave);
    return {};
  }
  // Disabling twice succeeds too: existing folders are no error, and an existing marker is opened
  // again and stays empty.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) return fail(text::kCouldNotSave);
  // A symbolic link planted at the marker's place is not followed.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(text::kCouldNotSave);
  close(fd);
  return {};
}

bool crash_reporting_enabled() {
  auto marker = opt_out_file();
  if (!marker) return false;
  struct stat info {};
  if (stat(marker.value().c_str(), &info) == 0) return false;
  // errno still comes from the failed stat. A folder that may not be searched gives EACCES, for
  // example, and so answers false.
  return errno == ENOENT;
}

}  // namespace vantrel::crash_reporting
