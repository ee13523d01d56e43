/*
 * Builds a minidump in one growing byte buffer. encode_minidump reserves the header and the stream
 * directory first, so they sit at the front, then runs one writer per stream; each returns the
 * size and offset that the directory needs, and the header and directory are filled in last.
 * Names, stacks and register contexts go into the buffer before the records that point at them,
 * since a record needs their offsets. The thread list also collects the saved stacks for the
 * memory list, which describes the same bytes again without copying them and so has to run later.
 */
#include "crash_reporting/minidump/writer.h"

#include <cstring>
#include <ctime>
#include <string>

#include "crash_reporting/minidump/format.h"
#include "crash_reporting/minidump/utf16.h"

namespace vantrel::minidump {

namespace {

// Put into the file as size first, then offset from the start of the buffer. The zero default
// stands for an absent item, such as the record of a module with no build id.
struct Location {
  std::uint32_t size = 0;
  std::uint32_t rva = 0;
};

// An output buffer with little-endian puts; every block starts 8-byte aligned.
class Buffer {
 public:
  // Pads to a multiple of 8, then adds n zero bytes, so fields a writer skips read as zero. With
  // 13 bytes held and n = 4 it adds 3 bytes of padding, returns 16 and leaves the size at 20.
  // Callers keep the offset, not a pointer, because a later reserve can move the bytes.
  std::uint32_t reserve(std::size_t n) {
    while (bytes_.size() % 8) bytes_.push_back(0);
    auto at = static_cast<std::uint32_t>(bytes_.size());
    bytes_.resize(bytes_.size() + n, 0);
    return at;
  }
  Location append(const void* data, std::size_t n) {
    auto at = reserve(n);
    copy(at, data, n);
    return {static_cast<std::uint32_t>(n), at};
  }
  // Writes into space that was already reserved and never grows the buffer. The test on n keeps
  // the null pointer an empty vector may give away from memcpy, which does not allow one even for
  // zero bytes.
  void copy(std::size_t at, const void* data, std::size_t n) {
    if (n) std::memcpy(bytes_.data() + at, data, n);
  }
  template <typename T>
  void put(std::size_t at, T value) {
    // A copy rather than a cast pointer, because fields need not be aligned: list entries start 4
    // bytes into an aligned block, so their 64-bit fields can fall between 8-byte boundaries.
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  void put(std::size_t at, Location l) {
    put<std::uint32_t>(at, l.size);
    put<std::uint32_t>(at + 4, l.rva);
  }
  // A length-prefixed UTF-16 string, as the format keeps names.
  std::uint32_t string(const std::string& text) {
    auto wide = utf8_to_utf16(text);
    // The extra unit is a zero terminator, left as reserve made it and not counted in the length.
    // The three letters "abc" take 4 + 8 = 12 bytes, with 6 stored as the length.
    auto at = reserve(4 + (wide.size() + 1) * 2);
    put<std::uint32_t>(at, static_cast<std::uint32_t>(wide.size() * 2));
    std::memcpy(bytes_.data() + at + 4, wide.data(), wide.size() * 2);
    return at;
  }
  // Empties the buffer into the caller, so it has to be the last call.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Fields with no put below stay zero. MXCSR ends up in the record twice, once in its own field and
// once inside the FXSAVE area, which is copied whole.
Location write_context(Buffer& out, const Registers& r) {
  namespace a = amd64;
  auto at = out.reserve(a::kContextSize);
  out.put<std::uint32_t>(at + a::kFlags, a::kFlagsFull);
  out.put<std::uint32_t>(at + a::kMxCsr, r.mxcsr);
  out.put<std::uint16_t>(at + a::kSegCs, r.cs);
  out.put<std::uint16_t>(at + a::kSegDs, r.ds);
  out.put<std::uint16_t>(at + a::kSegEs, r.es);
  out.put<std::uint16_t>(at + a::kSegFs, r.fs);
  out.put<std::uint16_t>(at + a::kSegGs, r.gs);
  out.put<std::uint16_t>(at + a::kSegSs, r.ss);
  out.put<std::uint32_t>(at + a::kEFlags, r.eflags);
  out.put(at + a::kRax, r.rax);
  out.put(at + a::kRcx, r.rcx);
  out.put(at + a::kRdx, r.rdx);
  out.put(at + a::kRbx, r.rbx);
  out.put(at + a::kRsp, r.rsp);
  out.put(at + a::kRbp, r.rbp);
  out.put(at + a::kRsi, r.rsi);
  out.put(at + a::kRdi, r.rdi);
  for (std::size_t i = 0; i < r.r8_to_r15.size(); ++i) out.put(at + a::kR8 + 8 * i, r.r8_to_r15[i]);
  out.put(at + a::kRip, r.rip);
  out.copy(at + a::kFxSave, r.fxsave.data(), r.fxsave.size());
  return {static_cast<std::uint32_t>(a::kContextSize), at};
}

// Works in two passes: the stacks and contexts of varying size first, then the fixed-size entries,
// which have to lie next to each other behind the count. parts[i] belongs to threads[i], so both
// loops must keep the same order.
Location write_thread_list(Buffer& out, const std::vector<Thread>& threads,
                           std::vector<std::pair<std::uint64_t, Location>>& memory) {
  std::vector<std::pair<Location, Location>> parts;  // stack, context
  for (const auto& t : threads) {
    auto stack = out.append(t.stack.bytes.data(), t.stack.bytes.size());
    auto context = write_context(out, t.registers);
    parts.emplace_back(stack, context);
    // A thread without stack bytes still gets its entry in the list, with a stack size of 0, but
    // adds no memory range.
    if (stack.size) memory.emplace_back(t.stack.start, stack);
  }
  auto size = 4 + threads.size() * kThreadSize;
  auto at = out.reserve(size);
  out.put<std::uint32_t>(at, static_cast<std::uint32_t>(threads.size()));
  for (std::size_t i = 0; i < threads.size(); ++i) {
    auto entry = at + 4 + i * kThreadSize;
    out.put<std::uint32_t>(entry, threads[i].id);
    // The start address and the location 8 bytes after it form the same 16-byte descriptor that
    // the memory list uses. Bytes 4 to 23 of the entry stay zero.
    out.put<std::uint64_t>(entry + 24, threads[i].stack.start);
    out.put(entry + 32, parts[i].first);
    out.put(entry + 40, parts[i].second);
  }
  return {static_cast<std::uint32_t>(size), at};
}

Location write_module_list(Buffer& out, const std::vector<Module>& modules) {
  std::vector<std::pair<std::uint32_t, Location>> parts;  // name, code-view record
  for (const auto& m : modules) {
    auto name = out.string(m.path);
    Location cv{};
    if (!m.build_id.empty()) {
      // The signature followed by the raw bytes of the id, with no length of its own: a 20-byte id
      // makes a 24-byte record, and the location's size tells where it ends.
      std::vector<std::uint8_t> record(4 + m.build_id.size());
      std::memcpy(record.data(), &kCodeViewElfSignature, 4);
      std::memcpy(record.data() + 4, m.build_id.data(), m.build_id.size());
      cv = out.append(record.data(), record.size());
    }
    parts.emplace_back(name, cv);
  }
  auto size = 4 + modules.size() * kModuleSize;
  auto at = out.reserve(size);
  out.put<std::uint32_t>(at, static_cast<std::uint32_t>(modules.size()));
  for (std::size_t i = 0; i < modules.size(); ++i) {
    auto entry = at + 4 + i * kModuleSize;
    out.put<std::uint64_t>(entry, modules[i].base);
    out.put<std::uint32_t>(entry + 8, modules[i].size);
    // Only the offset is stored, since the string carries its own length.
    out.put<std::uint32_t>(entry + 20, parts[i].first);
    out.put(entry + 76, parts[i].second);  // after the 52-byte version block
  }
  return {static_cast<std::uint32_t>(size), at};
}

Location write_memory_list(Buffer& out, const std::vector<std::pair<std::uint64_t, Location>>& memory) {
  auto size = 4 + memory.size() * kMemoryDescriptorSize;
  auto at = out.reserve(size);
  out.put<std::uint32_t>(at, static_cast<std::uint32_t>(memory.size()));
  for (std::size_t i = 0; i < memory.size(); ++i) {
    auto entry = at + 4 + i * kMemoryDescriptorSize;
    out.put<std::uint64_t>(entry, memory[i].first);
    out.put(entry + 8, memory[i].second);
  }
  return {static_cast<std::uint32_t>(size), at};
}

Location write_exception(Buffer& out, const Exception& e) {
  auto context = write_context(out, e.registers);
  auto at = out.reserve(kExceptionStreamSize);
  out.put<std::uint32_t>(at, e.thread_id);
  out.put<std::uint32_t>(at + 8, e.signal);  // exception code
  out.put<std::uint32_t>(at + 12, e.code);   // exception flags carry the sub-code
  out.put<std::uint64_t>(at + 24, e.address);
  // Bytes 32 to 159 stay zero, so the record lists no exception parameters. The context is a
  // separate copy, not shared with the thread list.
  out.put(at + 160, context);
  return {static_cast<std::uint32_t>(kExceptionStreamSize), at};
}

Location write_system_info(Buffer& out, const SystemInfo& s) {
  auto description = out.string(s.description);
  auto at = out.reserve(kSystemInfoSize);
  out.put<std::uint16_t>(at, kArchitectureAmd64);
  out.put<std::uint8_t>(at + 6, s.processors);
  out.put<std::uint8_t>(at + 7, 1);  // a workstation
  out.put<std::uint32_t>(at + 8, s.major);
  out.put<std::uint32_t>(at + 12, s.minor);
  out.put<std::uint32_t>(at + 16, s.build);
  out.put<std::uint32_t>(at + 20, kPlatformLinux);
  out.put<std::uint32_t>(at + 24, description);
  return {static_cast<std::uint32_t>(kSystemInfoSize), at};
}

Location write_breakpad_info(Buffer& out, const DumpContent& c) {
  auto at = out.reserve(kBreakpadInfoSize);
  // Tells a reader which ids are present. A missing id leaves both its bit clear and its field
  // zero, so that zero is not taken for a thread id.
  std::uint32_t valid = 0;
  if (c.dump_thread_id) valid |= kDumpThreadValid, out.put<std::uint32_t>(at + 4, *c.dump_thread_id);
  if (c.requesting_thread_id) valid |= kRequestingThreadValid, out.put<std::uint32_t>(at + 8, *c.requesting_thread_id);
  out.put<std::uint32_t>(at, valid);
  return {static_cast<std::uint32_t>(kBreakpadInfoSize), at};
}

}  // namespace

std::vector<std::uint8_t> encode_minidump(const DumpContent& content) {
  Buffer out;
  std::vector<std::pair<std::uint32_t, Location>> streams;
  // Must equal the number of streams added below: six unconditional ones, plus the exception. The
  // directory is sized from it before any stream exists, so a stream too many would write its
  // entry over the data that follows.
  std::uint32_t stream_count = content.exception ? 7 : 6;
  auto header = out.reserve(kHeaderSize);
  auto directory = out.reserve(stream_count * kDirectoryEntrySize);

  std::vector<std::pair<std::uint64_t, Location>> memory;
  streams.emplace_back(kSystemInfo, write_system_info(out, content.system));
  streams.emplace_back(kThreadList, write_thread_list(out, content.threads, memory));
  streams.emplace_back(kModuleList, write_module_list(out, content.modules));
  streams.emplace_back(kMemoryList, write_memory_list(out, memory));
  if (content.exception) streams.emplace_back(kException, write_exception(out, *content.exception));
  streams.emplace_back(kBreakpadInfo, write_breakpad_info(out, content));
  streams.emplace_back(kLinuxMaps, out.append(content.maps.data(), content.maps.size()));

  out.put<std::uint32_t>(header, kSignature);
  out.put<std::uint32_t>(header + 4, kVersion);
  out.put<std::uint32_t>(header + 8, stream_count);
  out.put<std::uint32_t>(header + 12, directory);
  out.put<std::uint32_t>(header + 20, static_cast<std::uint32_t>(std::time(nullptr)));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    auto entry = directory + i * kDirectoryEntrySize;
    out.put<std::uint32_t>(entry, streams[i].first);
    out.put(entry + 4, streams[i].second);
  }
  return out.take();
}

}  // namespace vantrel::minidump
