// The updater's unpacking of release archives: whatever an archive holds, the folder receives
// only files, folders and links, none with a set-user-ID, set-group-ID or sticky bit, and
// nothing lands beside the folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <iterator>

#include "updates/unpack.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path base = [] {
    char pattern[] = "/tmp/vantrel-unpack-fuzz-XXXXXX";
    return fs::path(mkdtemp(pattern));
  }();
  const fs::path into = base / "version";
  fs::create_directory(into);
  (void)vantrel::updates::unpack({data, size}, into, {100, 1 << 20});
  constexpr auto special = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(into, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (!fs::is_regular_file(status) && !fs::is_directory(status) && !fs::is_symlink(status)) abort();
    if ((status.permissions() & special) != fs::perms::none) abort();
  }
  if (std::distance(fs::directory_iterator(base), fs::directory_iterator()) != 1) abort();
  fs::remove_all(into);
  return 0;
}
