/*
 * Turns the bytes of a dump into a Minidump whose stacks, contexts and build ids are spans into
 * the input, so the input must outlive the result; only module names are converted copies. parse
 * checks the header, walks the directory and hands each known stream to its own reader, which
 * fills the one shared Minidump. get and slice do the bounds checks beneath those readers.
 * MappedFile can supply the bytes, and read_registers takes the starting registers out of a
 * context span.
 */
#include "crash_reporting/minidump/reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "crash_reporting/minidump/format.h"
#include "crash_reporting/minidump/process_maps.h"
#include "crash_reporting/minidump/utf16.h"

namespace vantrel::minidump {

namespace {

template <typename T>
std::optional<T> get(Bytes b, std::uint64_t at) {
  // The position is tested first because the unsigned subtraction would wrap otherwise. Four bytes
  // at 8 in a 10-byte buffer fail, since 10 - 8 = 2.
  if (at > b.size() || b.size() - at < sizeof(T)) return std::nullopt;
  T value;
  // Copied rather than cast, as a file offset need not be aligned for T.
  std::memcpy(&value, b.data() + at, sizeof value);
  return value;
}

std::optional<Bytes> slice(Bytes b, std::uint64_t at, std::uint64_t size) {
  if (at > b.size() || b.size() - at < size) return std::nullopt;
  return b.subspan(at, size);
}

// A location (size, offset) stored at `at`, resolved to the bytes it names.
std::optional<Bytes> located(Bytes file, Bytes record, std::uint64_t at) {
  // The size comes before the offset, and the offset counts from the start of the file, not of the
  // record.
  auto size = get<std::uint32_t>(record, at);
  auto rva = get<std::uint32_t>(record, at + 4);
  if (!size || !rva) return std::nullopt;
  return slice(file, *rva, *size);
}

// A table of `count` entries of `entry` bytes after a 4-byte count.
std::optional<std::pair<std::uint32_t, Bytes>> table(Bytes stream, std::size_t entry) {
  auto count = get<std::uint32_t>(stream, 0);
  if (!count) return std::nullopt;
  // The product is 64-bit, so a huge count cannot wrap to a small size. Two threads need 4 + 2 *
  // 48 = 100 bytes; extra bytes after the table are ignored.
  auto body = slice(stream, 4, std::uint64_t{*count} * entry);
  if (!body) return std::nullopt;
  return std::pair{*count, *body};
}

std::optional<std::string> read_string(Bytes file, std::uint32_t rva) {
  auto length = get<std::uint32_t>(file, rva);
  // The length counts bytes, not UTF-16 units, so an odd one is malformed; zero gives an empty
  // name.
  if (!length || *length % 2) return std::nullopt;
  auto units = slice(file, std::uint64_t{rva} + 4, *length);
  if (!units) return std::nullopt;
  std::u16string wide(units->size() / 2, u'\0');
  std::memcpy(wide.data(), units->data(), units->size());
  return utf16_to_utf8(wide);
}

bool read_threads(Bytes file, Bytes stream, Minidump& dump) {
  auto list = table(stream, kThreadSize);
  if (!list) return false;
  for (std::uint32_t i = 0; i < list->first; ++i) {
    auto entry = list->second.subspan(i * kThreadSize, kThreadSize);
    ThreadView t;
    // Dereferenced unchecked: table has proved that each entry is a full 48 bytes, and these
    // fields lie inside it.
    t.id = *get<std::uint32_t>(entry, 0);
    t.stack_start = *get<std::uint64_t>(entry, 24);
    auto stack = located(file, entry, 32);
    auto context = located(file, entry, 40);
    // One bad location fails the whole list. Threads already appended do not matter, because parse
    // then drops the dump.
    if (!stack || !context) return false;
    t.stack = *stack;
    t.context = *context;
    dump.threads.push_back(t);
  }
  return true;
}

bool read_modules(Bytes file, Bytes stream, Minidump& dump) {
  auto list = table(stream, kModuleSize);
  if (!list) return false;
  for (std::uint32_t i = 0; i < list->first; ++i) {
    auto entry = list->second.subspan(i * kModuleSize, kModuleSize);
    ModuleView m;
    m.base = *get<std::uint64_t>(entry, 0);
    m.size = *get<std::uint32_t>(entry, 8);
    auto name = read_string(file, *get<std::uint32_t>(entry, 20));
    if (!name) return false;
    m.name = std::move(*name);
    // Offset 76 holds the record's size; when it is zero the offset after it is not looked at.
    if (*get<std::uint32_t>(entry, 76) != 0) {  // a code-view record is present
      auto cv = located(file, entry, 76);
      if (!cv) return false;
      // A 24-byte record with this signature leaves a 20-byte build id. Any other signature leaves
      // the id empty without failing the module.
      if (get<std::uint32_t>(*cv, 0) == kCodeViewElfSignature) m.build_id = cv->subspan(4);
    }
    dump.modules.push_back(std::move(m));
  }
  return true;
}

bool read_exception(Bytes file, Bytes stream, Minidump& dump) {
  // This one check covers every fixed read below, up to the context location at bytes 160 to 167.
  if (stream.size() < kExceptionStreamSize) return false;
  ExceptionView e;
  e.thread_id = *get<std::uint32_t>(stream, 0);
  e.code = *get<std::uint32_t>(stream, 8);
  e.flags = *get<std::uint32_t>(stream, 12);
  e.address = *get<std::uint64_t>(stream, 24);
  auto context = located(file, stream, 160);
  if (!context) return false;
  e.context = *context;
  dump.exception = e;
  return true;
}

void read_breakpad_info(Bytes stream, Minidump& dump) {
  auto valid = get<std::uint32_t>(stream, 0);
  auto requesting = get<std::uint32_t>(stream, 8);
  // The valid field is a bit set: 3 passes, 1 leaves the id unset. A stream that is too short is
  // ignored, not an error.
  if (valid && requesting && (*valid & kRequestingThreadValid)) dump.requesting_thread_id = *requesting;
}

void read_maps(Bytes stream, Minidump& dump) {
  std::string_view text(reinterpret_cast<const char*>(stream.data()), stream.size());
  // Anonymous executable memory is left out. The ranges go in as listed; walk_stack sorts and
  // merges them itself.
  for (const auto& m : parse_maps(text))
    if (m.executable && !m.path.empty()) dump.executable_files.push_back({m.start, m.end});
}

bool is_amd64(Bytes stream) { return get<std::uint16_t>(stream, 0) == kArchitectureAmd64; }

}  // namespace

std::optional<Minidump> Minidump::parse(Bytes file) {
  // An empty optional never equals the signature, so a file under four bytes is refused here too.
  if (get<std::uint32_t>(file, 0) != kSignature) return std::nullopt;
  auto version = get<std::uint32_t>(file, 4);
  auto count = get<std::uint32_t>(file, 8);
  auto directory_rva = get<std::uint32_t>(file, 12);
  // Only the low 16 bits of the version are compared; the high half may hold anything.
  if (!version || (*version & 0xffff) != kVersion || !count || !directory_rva) return std::nullopt;
  auto directory = slice(file, *directory_rva, std::uint64_t{*count} * kDirectoryEntrySize);
  if (!directory) return std::nullopt;

  Minidump dump;
  bool seen_threads = false, seen_modules = false, seen_exception = false, seen_system = false, seen_maps = false;
  std::optional<Bytes> breakpad;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto entry = directory->subspan(i * kDirectoryEntrySize, kDirectoryEntrySize);
    auto type = *get<std::uint32_t>(entry, 0);
    auto stream = located(file, entry, 4);
    // Checked before the type is known, so even an unknown stream must lie within the file.
    if (!stream) return std::nullopt;
    // The first stream of each type counts; later copies are ignored.
    switch (type) {
      case kThreadList:
        if (!seen_threads && !read_threads(file, *stream, dump)) return std::nullopt;
        seen_threads = true;
        break;
      case kModuleList:
        if (!seen_modules && !read_modules(file, *stream, dump)) return std::nullopt;
        seen_modules = true;
        break;
      case kException:
        if (!seen_exception && !read_exception(file, *stream, dump)) return std::nullopt;
        seen_exception = true;
        break;
      case kSystemInfo:
        if (!seen_system && !is_amd64(*stream)) return std::nullopt;
        seen_system = true;
        break;
      case kLinuxMaps:
        if (!seen_maps) read_maps(*stream, dump);
        seen_maps = true;
        break;
      case kBreakpadInfo:
        // Kept for after the loop, and like the other types only its first copy is used.
        if (!breakpad) breakpad = stream;
        break;
      default: break;
    }
  }
  // System information and a thread list are required; modules, exception, maps and Breakpad
  // information may be absent.
  if (!seen_system || !seen_threads) return std::nullopt;
  if (breakpad) read_breakpad_info(*breakpad, dump);
  return dump;
}

std::optional<FrameRegisters> read_registers(Bytes context) {
  // With the full context size present, the fixed offsets below can be read without further
  // checks.
  if (context.size() < amd64::kContextSize) return std::nullopt;
  return FrameRegisters{*get<std::uint64_t>(context, amd64::kRip), *get<std::uint64_t>(context, amd64::kRsp),
                        *get<std::uint64_t>(context, amd64::kRbp)};
}

std::optional<MappedFile> MappedFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  void* data = MAP_FAILED;
  // An empty file is refused here, as mmap rejects a zero length. The mapping stays valid after
  // the descriptor is closed.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) return std::nullopt;
  return MappedFile(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(st.st_size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  // Cleared so that only the new owner unmaps the memory.
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::~MappedFile() {
  if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace vantrel::minidump
