#include "export_files/export_directories.h"
#include "window_shell/text.h"

#include <fcntl.h>

#include <cerrno>

#include "export_files/file_name_rules.h"
#include "export_files/messages.h"
#include "files/os_error.h"

namespace vantrel {

namespace {

using Folders = std::unordered_map<std::string, files::Descriptor>;
using files::os_error_text;

enum class Created { Yes, Exists };

// Exclusive creation of one entry directly inside the folder; never follows a link and
// never opens an existing entry.
Result<Created> create_in(files::FileOps& ops, int folder, const std::string& name, int& fd_out) {
  int fd = ops.openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    fd_out = fd;
    return Created::Yes;
  }
  if (fd == -EEXIST) return Created::Exists;
  return fail(os_error_text(-fd));
}

// Writes everything and flushes the file. Answers 0 or the negated error number; the folder is
// flushed by `finish`, so that both the bytes and the new entry survive a power cut.
int write_flushed(files::FileOps& ops, int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Chunks keep each system call short; the kernel caps single writes near 2 GiB anyway.
    std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 8u << 20);
    ssize_t n = ops.write(fd, bytes.data() + done, chunk);
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return -EIO;
    done += static_cast<std::size_t>(n);
  }
  return ops.fsync(fd);
}

}  // namespace

nlohmann::ordered_json to_json(const Selection& selection) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["token"] = selection.token;
  object["label"] = selection.label;
  return object;
}

ExportDirectories::ExportDirectories() : ExportDirectories(files::system_file_ops(), files::new_token) {}

ExportDirectories::ExportDirectories(std::shared_ptr<files::FileOps> ops, files::TokenSource tokens)
    : ops_(std::move(ops)), tokens_(std::move(tokens)), folders_(export_messages::kUnavailable) {}

Result<Selection> ExportDirectories::choose(const std::string& folder) {
  int fd = ops_->open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(-fd));
  files::Descriptor handle(ops_, fd);
  Selection selection{tokens_(), utf8_lossy(folder)};
  // A broken lock leaves `handle` here, and it closes on return.
  return folders_.with([&](Folders& folders) -> Result<Selection> {
    folders.clear();
    folders.emplace(selection.token, std::move(handle));
    return selection;
  });
}

namespace {

// The checks and the exclusive creation, inside the lock. The answer's folder descriptor is a
// second handle on the chosen folder.
Result<std::optional<PendingExport>> create_locked(files::FileOps& ops, const std::shared_ptr<files::FileOps>& owner,
                                                   Folders& folders, const std::string& token, const std::string& name,
                                                   std::uint64_t size, const std::string& conflict) {
  using namespace export_messages;
  auto it = folders.find(token);
  if (it == folders.end()) return fail(kNoFolder);
  if (!exports::valid_export_name(name)) return fail(kInvalidName);
  bool skip = conflict == kSkip;
  if (!skip && conflict != kKeepBoth) return fail(kInvalidPolicy);
  if (size > kMaxExportBytes) return fail(kTooLarge);

  int folder = it->second.get();
  int fd = -1;
  std::string saved = name;
  auto created = create_in(ops, folder, saved, fd);
  if (!created) return fail(created.error());
  if (created.value() == Created::Exists) {
    if (skip) return std::optional<PendingExport>{};
    bool found = false;
    for (int n = 2; n <= kLastCopyNumber && !found; ++n) {
      saved = exports::numbered_name(name, n);
      auto next = create_in(ops, folder, saved, fd);
      if (!next) return fail(next.error());
      found = next.value() == Created::Yes;
    }
    if (!found) return fail(kTooManyNames);
  }
  files::Descriptor file(owner, fd);
  int again = ops.openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (again < 0) {
    file.reset();
    (void)ops.unlinkat(folder, saved);
    return fail(os_error_text(-again));
  }
  return std::optional<PendingExport>{PendingExport{files::Descriptor(owner, again), std::move(file), saved}};
}

}  // namespace

Result<std::optional<PendingExport>> ExportDirectories::create(const std::string& token, const std::string& name,
                                                               std::uint64_t size, const std::string& conflict) {
  return folders_.with(
      [&](Folders& folders) { return create_locked(*ops_, ops_, folders, token, name, size, conflict); });
}

Result<std::string> ExportDirectories::finish(PendingExport pending, int write_error) {
  int rc = write_error > 0 ? -write_error : 0;
  if (rc == 0) rc = pending.file.reset();
  if (rc == 0) rc = ops_->fsync(pending.folder.get());
  if (rc < 0) {
    pending.file.reset();
    (void)ops_->unlinkat(pending.folder.get(), pending.saved);  // a failed removal leaves the partial file
    return fail(os_error_text(-rc));
  }
  return pending.saved;
}

// The lock is held until the file is written and flushed, or removed.
Result<std::optional<std::string>> ExportDirectories::write(const std::string& token, const std::string& name,
                                                            std::span<const std::uint8_t> bytes,
                                                            const std::string& conflict) {
  using Answer = Result<std::optional<std::string>>;
  return folders_.with([&](Folders& folders) -> Answer {
    auto pending = create_locked(*ops_, ops_, folders, token, name, bytes.size(), conflict);
    if (!pending) return fail(pending.error());
    if (!pending.value()) return std::optional<std::string>{};
    PendingExport& file = *pending.value();
    const int written = write_flushed(*ops_, file.file.get(), bytes);
    auto saved = finish(std::move(file), -written);
    if (!saved) return fail(saved.error());
    return std::optional<std::string>{saved.value()};
  });
}

}  // namespace vantrel
