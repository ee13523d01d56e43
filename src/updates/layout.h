#pragma once
// Where the program is installed, in the layout that lets it update itself:
//   ROOT/current -> 3.0.1       a relative link to the version that runs
//   ROOT/3.0.1/vantrel          one folder per version, holding only that version's files
// and the program is started as ROOT/current/vantrel (directly or through a link to that
// path). An update unpacks a new version folder beside the others and replaces the link in one
// rename, so ROOT/current always names a complete version. Nothing else in ROOT or around it
// is touched: only version folders that hold the program, and the updater's own hidden
// leftovers (".update-*" staging folders, ".current-*" links not yet renamed).
#include <filesystem>
#include <string>

#include "window_shell/result.h"

namespace vantrel::updates {

inline constexpr const char* kCurrentLink = "current";
inline constexpr const char* kStagingPrefix = ".update-";
inline constexpr const char* kLinkPrefix = ".current-";
// In a version folder that an update installed and that has not yet opened its window once.
// While it is there the version that ran before it is kept.
inline constexpr const char* kUntriedMarker = ".untried";

struct Installation {
  std::filesystem::path root;
  std::string version_dir;  // the running version's folder in `root`
  std::string executable;   // the program's file name in it

  std::filesystem::path version_path() const { return root / version_dir; }
  // What to start: the program of whichever version `current` names.
  std::filesystem::path program() const { return root / kCurrentLink / executable; }
};

// The installation of the program at `executable` (a path with every link resolved), when it
// lies in the layout above and is the version that `current` names.
Result<Installation> find_installation(const std::filesystem::path& executable);
// The same for the running program.
Result<Installation> running_installation();

// Whether ROOT/name is a version folder: a real folder named as a version that holds the
// program. The only folders the updater removes.
bool is_version_folder(const std::filesystem::path& root, const std::string& name, const std::string& executable);

// At start: removes what an interrupted update left, and once this version has started before,
// the older version folders. Skipped while an update holds the installation.
void settle(const Installation& installation);

// Once the window is up: this version starts, so the next start may remove the one before it.
void confirm_started(const Installation& installation);

// Holds the installation against other copies of the program while it changes it; released
// when destroyed or when the process ends however it ends.
class InstallLock {
 public:
  // Fails at once when another copy holds it.
  static Result<InstallLock> take(const std::filesystem::path& root);
  InstallLock(InstallLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstallLock& operator=(InstallLock&&) = delete;
  ~InstallLock();

 private:
  explicit InstallLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vantrel::updates
