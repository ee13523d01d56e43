/*
 * Unpacks an archive held in memory into a staging folder and then exchanges that folder with the
 * installed one. install_archive drives the steps: make_sibling creates the temporary folders next
 * to the target, unpack fills the staging folder after inside has vetted the entry paths, and two
 * renames do the exchange. The installed folder is not touched until the staging folder is
 * complete and holds an executable program, and the earlier exits remove what they created.
 */
#include "updates/install.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "updates/messages.h"

namespace vantrel::updates {

namespace fs = std::filesystem;

namespace {

// An entry path that stays inside the folder: relative, without "..".
bool inside(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // Compares whole components, so "a..b/c" passes and "a/../b" does not.
  for (const auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

Result<void> unpack(std::span<const std::uint8_t> archive, const fs::path& into) {
  std::unique_ptr<struct archive, decltype(&archive_read_free)> in(archive_read_new(), archive_read_free);
  std::unique_ptr<struct archive, decltype(&archive_write_free)> out(archive_write_disk_new(), archive_write_free);
  archive_read_support_filter_all(in.get());
  archive_read_support_format_all(in.get());
  // inside judges only the text of a path, so libarchive is also told to refuse extraction through
  // symbolic links. Owners recorded in the archive are not among the restored attributes.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  archive_write_disk_set_standard_lookup(out.get());
  if (archive_read_open_memory(in.get(), archive.data(), archive.size()) != ARCHIVE_OK) {
    return fail(text::unpack_failed(archive_error_string(in.get())));
  }
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    // Anything but ARCHIVE_OK ends the unpacking, so a mere warning from libarchive counts as a
    // failure too.
    if (r != ARCHIVE_OK) return fail(text::unpack_failed(archive_error_string(in.get())));
    const std::string name = archive_entry_pathname(entry);
    if (!inside(name)) return fail(text::unpack_failed("the entry " + name + " lies outside the folder"));
    // name is a copy and stays valid when the entry's own path is replaced. An entry "bin/tool" is
    // now written to bin/tool below the staging folder.
    archive_entry_set_pathname(entry, (into / name).c_str());
    // The target of a hard link is a path from the archive as well, so it needs the same test and
    // prefix; left relative, it would be looked up from the working directory.
    if (const char* link = archive_entry_hardlink(entry)) {
      if (!inside(link)) return fail(text::unpack_failed("the entry " + name + " links outside the folder"));
      archive_entry_set_hardlink(entry, (into / link).c_str());
    }
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
      return fail(text::unpack_failed(archive_error_string(out.get())));
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int d;
    // Each block comes with its offset in the file, so gaps in a sparse file keep their place.
    while ((d = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK) {
        return fail(text::unpack_failed(archive_error_string(out.get())));
      }
    }
    if (d != ARCHIVE_EOF) return fail(text::unpack_failed(archive_error_string(in.get())));
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
      return fail(text::unpack_failed(archive_error_string(out.get())));
    }
  }
  // Closing applies postponed folder permissions and times. It is called here because the deleter
  // would drop its error.
  if (archive_write_close(out.get()) != ARCHIVE_OK) return fail(text::unpack_failed(archive_error_string(out.get())));
  return {};
}

// A new empty folder beside `dir`, named after it.
Result<fs::path> make_sibling(const fs::path& dir, const char* tag) {
  std::string pattern = dir.string() + "." + tag + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so afterwards pattern holds the name of the
  // created folder.
  if (!mkdtemp(pattern.data())) {
    return fail(text::install_failed("cannot create a folder beside " + dir.string() + ": " +
                                     std::generic_category().message(errno)));
  }
  return fs::path(pattern);
}

}  // namespace

Result<void> install_archive(std::span<const std::uint8_t> archive, const std::string& install_dir,
                             const std::string& executable) {
  const fs::path dir = fs::path(install_dir).lexically_normal();
  // A trailing slash must go before a suffix is appended: "/opt/app/" normalizes with an empty
  // file name, its parent path is "/opt/app", and the sibling becomes "/opt/app.update-…" instead
  // of a folder inside the installed one.
  const fs::path target = dir.has_filename() ? dir : dir.parent_path();
  struct stat installed {};
  if (stat(target.c_str(), &installed) != 0 || !S_ISDIR(installed.st_mode)) {
    return fail(text::install_failed(target.string() + " is not a folder"));
  }
  auto staging = make_sibling(target, "update");
  if (!staging) return fail(staging.error());
  std::error_code ignored;
  auto discard = [&](const fs::path& p) { fs::remove_all(p, ignored); };
  // A new temporary folder is private; the installed one keeps its access rights unless the
  // archive sets its own.
  if (chmod(staging->c_str(), installed.st_mode & 07777) != 0) {
    discard(*staging);
    return fail(text::install_failed(std::generic_category().message(errno)));
  }

  if (auto r = unpack(archive, *staging); !r) {
    discard(*staging);
    return r;
  }
  struct stat st {};
  const fs::path program = *staging / executable;
  // lstat does not follow links, so a symbolic link under the program's name is refused even when
  // it leads to an executable.
  if (lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) {
    discard(*staging);
    return fail(text::kNoExecutable);
  }
  // Swap: the installed folder moves aside, the new one takes its name, the old one goes.
  auto previous = make_sibling(target, "previous");
  if (!previous) {
    discard(*staging);
    return fail(previous.error());
  }
  std::error_code ec;
  // rename can replace a folder only while it is empty, which the newly made one is. Being
  // siblings, the folders need just a change of name, not a copy.
  fs::rename(target, *previous, ec);
  if (ec) {
    discard(*staging);
    discard(*previous);
    return fail(text::install_failed(ec.message()));
  }
  fs::rename(*staging, target, ec);
  if (ec) {
    std::error_code back;
    // Puts the installed folder back under its name. previous is not discarded on this path, since
    // it holds the old program until this rename succeeds.
    fs::rename(*previous, target, back);
    discard(*staging);
    return fail(text::install_failed(ec.message()));
  }
  discard(*previous);
  return {};
}

}  // namespace vantrel::updates
