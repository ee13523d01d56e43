#include "updates/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <system_error>

#include "updates/messages.h"
#include "updates/version.h"

namespace vantrel::updates {

namespace fs = std::filesystem;

namespace {

std::string os_error(int error) { return std::generic_category().message(error); }

// A link named kLinkPrefix and six random letters beside `current`, pointing to `target`.
Result<fs::path> make_link(const fs::path& root, const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = kLinkPrefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const fs::path link = root / name;
    if (symlink(target.c_str(), link.c_str()) == 0) return link;
    if (errno != EEXIST) return fail(text::install_failed(link.string() + ": " + os_error(errno)));
  }
  return fail(text::install_failed("no free name for a link in " + root.string()));
}

// Writes the folder itself (`whole_file_system` false: its entries, such as a renamed link) or
// everything cached for its file system (true: the new version's files) to disk, so that a
// power cut never leaves `current` naming files that were still only in memory.
void sync_to_disk(const fs::path& folder, bool whole_file_system) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (whole_file_system) {
    syncfs(fd);
  } else {
    fsync(fd);
  }
  close(fd);
}

// What an install made so far; removed unless the install finishes.
struct Made {
  std::vector<fs::path> paths;
  bool finished = false;
  ~Made() {
    std::error_code ignored;
    if (!finished)
      for (const auto& p : paths) fs::remove_all(p, ignored);
  }
};

}  // namespace

Result<fs::path> install_archive(std::span<const std::uint8_t> archive, const Installation& installation,
                                 const std::string& version, const InstallOptions& options) {
  auto step = [&](InstallStep s) {
    if (options.after_step) options.after_step(s);
  };
  const fs::path& root = installation.root;
  // Version texts have no "/" and are never "." or "..", so the name stays a folder of root.
  if (!parse_version(version)) return fail(text::kBadVersion);
  if (version == installation.version_dir)
    return fail(text::install_failed("version " + version + " is the one running"));
  auto lock = InstallLock::take(root);
  if (!lock) return fail(lock.error());
  // Another copy of the program may have updated the installation since this one started.
  auto now = find_installation(installation.version_path() / installation.executable);
  if (!now || now->version_dir != installation.version_dir) return fail(text::kInstallationChanged);
  struct stat running {};
  if (stat(installation.version_path().c_str(), &running) != 0) return fail(text::install_failed(os_error(errno)));

  Made made;
  std::string pattern = (root / kStagingPrefix).string() + "XXXXXX";
  if (!mkdtemp(pattern.data()))
    return fail(text::install_failed("cannot create a folder in " + root.string() + ": " + os_error(errno)));
  const fs::path staging = pattern;
  made.paths.push_back(staging);
  // A new temporary folder is private; the new version gets the running one's access rights.
  if (chmod(staging.c_str(), running.st_mode & 0777) != 0) return fail(text::install_failed(os_error(errno)));
  step(InstallStep::Staged);

  if (auto r = unpack(archive, staging, options.limits); !r) return fail(r.error());
  struct stat st {};
  const fs::path program = staging / installation.executable;
  if (lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) {
    return fail(text::kNoExecutable);
  }
  std::error_code ec;
  fs::remove_all(staging / kUntriedMarker, ec);
  if (int fd = open((staging / kUntriedMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); fd >= 0) {
    close(fd);
  } else {
    return fail(text::install_failed(os_error(errno)));
  }
  step(InstallStep::Unpacked);

  const fs::path placed = root / version;
  // A folder of this version that is not running is what an earlier install left before its
  // switch; anything else of that name is not the updater's to replace.
  if (fs::exists(fs::symlink_status(placed, ec))) {
    if (!is_version_folder(root, version, installation.executable)) {
      return fail(text::install_failed(placed.string() + " is in the way"));
    }
    fs::remove_all(placed, ec);
    if (ec) return fail(text::install_failed(ec.message()));
  }
  if (rename(staging.c_str(), placed.c_str()) != 0) return fail(text::install_failed(os_error(errno)));
  made.paths = {placed};
  step(InstallStep::Placed);

  auto link = make_link(root, version);
  if (!link) return fail(link.error());
  made.paths.push_back(*link);
  sync_to_disk(root, true);
  step(InstallStep::Linked);

  // The switch: one rename replaces the link, so `current` names the old version or the new
  // one at every moment. The old version's folder stays until the new one has started.
  if (rename(link->c_str(), (root / kCurrentLink).c_str()) != 0) return fail(text::install_failed(os_error(errno)));
  made.finished = true;
  sync_to_disk(root, false);
  step(InstallStep::Switched);
  return installation.program();
}

}  // namespace vantrel::updates
