#pragma once
// Reads a minidump from bytes (usually a memory-mapped file). Every offset and size in the
// file is checked against the file's bounds before it is followed; a malformed file reads as
// nothing rather than as garbage.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel::minidump {

using Bytes = std::span<const std::uint8_t>;

struct AddressRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // one past the last byte
  bool contains(std::uint64_t a) const { return a >= start && a < end; }
};

struct ThreadView {
  std::uint32_t id = 0;
  std::uint64_t stack_start = 0;
  Bytes stack;
  Bytes context;
};

struct ModuleView {
  std::uint64_t base = 0;
  std::uint32_t size = 0;
  std::string name;
  Bytes build_id;  // empty when the module records none
};

struct ExceptionView {
  std::uint32_t thread_id = 0;
  std::uint32_t code = 0;   // the signal
  std::uint32_t flags = 0;  // the signal's sub-code
  std::uint64_t address = 0;
  Bytes context;
};

// The registers the stack walker starts from.
struct FrameRegisters {
  std::uint64_t rip = 0, rsp = 0, rbp = 0;
};

struct Minidump {
  std::vector<ThreadView> threads;
  std::vector<ModuleView> modules;
  std::optional<ExceptionView> exception;
  std::optional<std::uint32_t> requesting_thread_id;
  std::vector<AddressRange> executable_files;  // from the process's memory map, when the dump has it

  // Parses `bytes`; nothing when the file is not a well-formed x86-64 minidump.
  static std::optional<Minidump> parse(Bytes bytes);
};

// The registers of an x86-64 context record; nothing when the record is too short.
std::optional<FrameRegisters> read_registers(Bytes context);

// A read-only memory mapping of a whole file.
class MappedFile {
 public:
  static std::optional<MappedFile> open(const std::string& path);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();
  Bytes bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace vantrel::minidump
