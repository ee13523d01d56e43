/*
 * Recognises the installation from the program's path, clears leftovers at start and guards
 * changes with a lock on the root folder. The marker file links two of the calls: `settle` reads
 * it to decide whether older versions may go, and `confirm_started` deletes it. `settle` therefore
 * has to come first in a start, or the previous version would be removed during the new one's
 * first run.
 */
#include "updates/layout.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "updates/messages.h"
#include "updates/version.h"

namespace vantrel::updates {

namespace fs = std::filesystem;

Result<Installation> find_installation(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  const fs::path root = folder.parent_path();
  const fs::path link = root / kCurrentLink;
  std::error_code ec;
  // For /opt/v/3.0.1/vantrel the root is /opt/v, and `current` there must be a link resolving to
  // exactly /opt/v/3.0.1. `root == folder` catches a program directly in "/", which is its own
  // parent.
  if (folder.empty() || root == folder || !fs::is_symlink(fs::symlink_status(link, ec)) ||
      fs::canonical(link, ec) != folder || ec) {
    return fail(text::not_installed(folder.string()));
  }
  return Installation{root, folder.filename().string(), executable.filename().string()};
}

Result<Installation> running_installation() {
  std::error_code ec;
  const auto self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(text::install_failed("the program's own file cannot be found: " + ec.message()));
  return find_installation(self);
}

bool is_version_folder(const fs::path& root, const std::string& name, const std::string& executable) {
  std::error_code ec;
  // `symlink_status` does not follow links, so a link to a folder or to a program does not
  // qualify.
  return parse_version(name) && fs::is_directory(fs::symlink_status(root / name, ec)) &&
         fs::is_regular_file(fs::symlink_status(root / name / executable, ec));
}

void settle(const Installation& installation) {
  auto lock = InstallLock::take(installation.root);
  if (!lock) return;
  std::error_code ec;
  // An error while looking counts as not started before, which keeps the older versions.
  const bool started_before = !fs::exists(installation.version_path() / kUntriedMarker, ec) && !ec;
  // Read first, removed after: nothing changes the folder while it is being listed, and a
  // listing that fails half-way removes only what it saw.
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(installation.root, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    const fs::file_status status = entry.symlink_status(ec);
    if (name.starts_with(kStagingPrefix) && fs::is_directory(status)) {
      fs::remove_all(entry.path(), ec);
    } else if (name.starts_with(kLinkPrefix) && fs::is_symlink(status)) {
      fs::remove(entry.path(), ec);
    } else if (started_before && name != installation.version_dir &&
               is_version_folder(installation.root, name, installation.executable)) {
      // An older version (or one whose install stopped before the switch): the running one has
      // shown that it starts, so nothing needs it any more.
      fs::remove_all(entry.path(), ec);
    }
  }
}

void confirm_started(const Installation& installation) {
  // The result is ignored: on later starts the marker is already gone.
  unlink((installation.version_path() / kUntriedMarker).c_str());
}

Result<InstallLock> InstallLock::take(const fs::path& root) {
  const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(text::install_failed(root.string() + ": " + std::generic_category().message(errno)));
  // The lock belongs to this opening of the folder, so a second `take` in the same process fails
  // too while the first is held.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return fail(text::kInstallRunning);
  }
  return InstallLock(fd);
}

InstallLock::~InstallLock() {
  // Closing the descriptor releases the lock; a moved-from object holds -1 and closes nothing.
  if (fd_ >= 0) close(fd_);
}

}  // namespace vantrel::updates
