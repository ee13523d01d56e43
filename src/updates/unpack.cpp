#include "updates/unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "updates/messages.h"

namespace vantrel::updates {

namespace fs = std::filesystem;

namespace {

// An entry path that stays inside the folder: relative, without "..".
bool inside(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

// An entry's path in one spelling: "./a//b/" and "a/b" are the same entry.
std::string entry_name(const char* raw) {
  std::string name = fs::path(raw ? raw : "").lexically_normal().string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// What a program folder never holds, by its file type; nothing for the kinds it may.
const char* refused_kind(mode_t type) {
  switch (type) {
    case AE_IFREG:
    case AE_IFDIR:
    case AE_IFLNK: return nullptr;
    case AE_IFCHR:
    case AE_IFBLK: return "a device";
    case AE_IFIFO: return "a named pipe";
    case AE_IFSOCK: return "a socket";
    default: return "of an unknown kind";
  }
}

// Whether `name` (a path below `root`) leads to a place inside `root` when every link on the
// way is followed as the kernel does, as far as the tree exists. Run once the whole tree is
// unpacked: a link only stays inside when the links it passes through do ("a -> s/../x"
// leaves the folder when "s" is a link to "."), and a link that leads nowhere yet may lead
// somewhere once a later entry exists.
bool leads_inside(const fs::path& root, const std::string& name) {
  std::vector<std::string> at;  // where the walk is, below root
  std::deque<std::string> ahead;
  for (const auto& part : fs::path(name)) ahead.push_back(part.string());
  int links_followed = 0;
  while (!ahead.empty()) {
    std::string part = std::move(ahead.front());
    ahead.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.empty()) return false;
      at.pop_back();
      continue;
    }
    at.push_back(part);
    fs::path here = root;
    for (const auto& p : at) here /= p;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(here, ec))) continue;
    const fs::path target = fs::read_symlink(here, ec);
    if (ec || target.is_absolute() || ++links_followed > 40) return false;
    at.pop_back();
    std::vector<std::string> parts;
    for (const auto& p : target) parts.push_back(p.string());
    ahead.insert(ahead.begin(), parts.begin(), parts.end());
  }
  return true;
}

class Unpacker {
 public:
  Unpacker(const fs::path& into, const UnpackLimits& limits) : into_(into), limits_(limits) {}

  Result<void> run(std::span<const std::uint8_t> archive) {
    std::unique_ptr<struct archive, decltype(&archive_read_free)> in(archive_read_new(), archive_read_free);
    std::unique_ptr<struct archive, decltype(&archive_write_free)> out(archive_write_disk_new(), archive_write_free);
    // Releases are gzip-compressed tar files; no other reader is exposed to the archive.
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    archive_write_disk_set_standard_lookup(out.get());
    in_ = in.get();
    out_ = out.get();
    if (archive_read_open_memory(in_, archive.data(), archive.size()) != ARCHIVE_OK) return refused_by(in_);
    for (;;) {
      archive_entry* entry = nullptr;
      const int r = archive_read_next_header(in_, &entry);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK) return refused_by(in_);
      if (auto written = write(entry); !written) return written;
    }
    if (archive_write_close(out_) != ARCHIVE_OK) return refused_by(out_);
    for (const auto& name : links_) {
      if (!leads_inside(into_, name)) return refused("the link " + name + " leads outside the program's folder");
    }
    return {};
  }

 private:
  static Failure refused(const std::string& why) { return fail(text::unpack_failed(why)); }
  static Failure refused_by(struct archive* a) {
    const char* why = archive_error_string(a);
    return refused(why ? why : "the archive is damaged");
  }

  Result<void> write(archive_entry* entry) {
    if (++entries_ > limits_.max_entries) {
      return refused("it holds more than " + std::to_string(limits_.max_entries) + " entries");
    }
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = entry_name(raw_name);
    const std::string shown = raw_name ? raw_name : "";
    if (!inside(name)) return refused("the entry " + shown + " lies outside the folder");
    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    // The folder itself ("." of an archive made with -C): it keeps the installed access rights.
    if (name == "." && type == AE_IFDIR && !hardlink) return {};
    if (!seen_.insert(name).second || name == ".") return refused("the entry " + shown + " appears twice");

    if (hardlink) {
      const std::string target = entry_name(hardlink);
      if (!inside(target)) return refused("the entry " + shown + " links outside the folder");
      if (!files_.contains(target)) {
        return refused("the entry " + shown + " links to " + hardlink + ", which is not a file unpacked before it");
      }
      archive_entry_set_hardlink(entry, (into_ / target).c_str());
    } else if (const char* kind = refused_kind(type)) {
      return refused("the entry " + shown + " is " + kind);
    } else if (type == AE_IFLNK) {
      const char* to = archive_entry_symlink(entry);
      if (!to || !*to) return refused("the link " + shown + " has no target");
      if (*to == '/') return refused("the link " + shown + " points to the absolute path " + to);
      links_.push_back(name);
    } else if (type == AE_IFREG) {
      files_.insert(name);
    }
    // A program needs its read, write and execute bits only.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
      if (auto r = count(static_cast<std::uint64_t>(archive_entry_size(entry))); !r) return r;
    }
    archive_entry_set_pathname(entry, (into_ / name).c_str());
    if (archive_write_header(out_, entry) != ARCHIVE_OK) return refused_by(out_);

    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int d;
    while ((d = archive_read_data_block(in_, &block, &size, &offset)) == ARCHIVE_OK) {
      // Declared sizes are counted above; this holds the total when none was declared.
      if (!archive_entry_size_is_set(entry)) {
        if (auto r = count(size); !r) return r;
      }
      if (archive_write_data_block(out_, block, size, offset) != ARCHIVE_OK) return refused_by(out_);
    }
    if (d != ARCHIVE_EOF) return refused_by(in_);
    if (archive_write_finish_entry(out_) != ARCHIVE_OK) return refused_by(out_);
    return {};
  }

  Result<void> count(std::uint64_t bytes) {
    // bytes_ never passes the cap, so the difference cannot wrap.
    if (bytes > limits_.max_bytes - bytes_) {
      return refused("it unpacks to more than " + std::to_string(limits_.max_bytes / (1024 * 1024)) + " MiB");
    }
    bytes_ += bytes;
    return {};
  }

  const fs::path into_;
  const UnpackLimits limits_;
  struct archive* in_ = nullptr;
  struct archive* out_ = nullptr;
  std::size_t entries_ = 0;
  std::uint64_t bytes_ = 0;
  std::set<std::string> seen_;
  std::set<std::string> files_;
  std::vector<std::string> links_;
};

}  // namespace

Result<void> unpack(std::span<const std::uint8_t> archive, const fs::path& into, const UnpackLimits& limits) {
  return Unpacker(into, limits).run(archive);
}

}  // namespace vantrel::updates
