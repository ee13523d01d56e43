#pragma once
// What a minidump holds, as plain data: the writer encodes it, the process snapshot fills it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::minidump {

// The registers of one x86-64 thread.
struct Registers {
  std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
  std::array<std::uint64_t, 8> r8_to_r15{};
  std::uint64_t rip = 0;
  std::uint32_t eflags = 0, mxcsr = 0;
  std::uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
  std::array<std::uint8_t, 512> fxsave{};  // x87, MMX and SSE state in the FXSAVE layout
};

struct MemoryRange {
  std::uint64_t start = 0;
  std::vector<std::uint8_t> bytes;
};

struct Thread {
  std::uint32_t id = 0;
  Registers registers;
  MemoryRange stack;
};

struct Module {
  std::uint64_t base = 0;
  std::uint32_t size = 0;
  std::string path;
  std::vector<std::uint8_t> build_id;  // empty when the module has none
};

// The signal that ended the process.
struct Exception {
  std::uint32_t thread_id = 0;
  std::uint32_t signal = 0;
  std::uint32_t code = 0;  // the signal's si_code
  std::uint64_t address = 0;
  Registers registers;
};

struct SystemInfo {
  std::uint8_t processors = 0;
  std::uint32_t major = 0, minor = 0, build = 0;  // kernel release
  std::string description;                        // uname's full text
};

struct DumpContent {
  SystemInfo system;
  std::vector<Thread> threads;
  std::vector<Module> modules;
  std::optional<Exception> exception;
  std::optional<std::uint32_t> dump_thread_id;
  std::optional<std::uint32_t> requesting_thread_id;
  std::string maps;  // the text of /proc/<pid>/maps
};

}  // namespace vantrel::minidump
