#pragma once
// A small dump of one thread whose stack holds a frame-pointer chain of two callers, and two
// modules: the program (with a build id) and a library without one.
#include <cstring>

#include "crash_reporting/minidump/dump_content.h"

namespace vantrel::minidump::fixture {

inline constexpr std::uint32_t kThread = 42;
inline constexpr std::uint64_t kProgram = 0x400000, kLibrary = 0x7f0000000000;
inline constexpr std::uint64_t kCrashIp = 0x401000, kCaller = 0x402000, kOutermost = 0x403000;
inline constexpr std::uint64_t kStack = 0x7ffd0000;

inline void put_word(MemoryRange& m, std::uint64_t address, std::uint64_t value) {
  std::memcpy(m.bytes.data() + (address - m.start), &value, 8);
}

inline DumpContent dump() {
  DumpContent d;
  Thread t;
  t.id = kThread;
  t.registers.rip = kCrashIp;
  t.registers.rsp = kStack;
  t.registers.rbp = kStack + 0x40;
  t.stack = {kStack, std::vector<std::uint8_t>(0x200)};
  put_word(t.stack, kStack + 0x40, kStack + 0x80);  // saved frame pointer
  put_word(t.stack, kStack + 0x48, kCaller);        // return address
  put_word(t.stack, kStack + 0x80, 0);              // the outermost frame ends the chain
  put_word(t.stack, kStack + 0x88, kOutermost);
  d.threads.push_back(t);
  std::vector<std::uint8_t> id;
  for (std::uint8_t i = 1; i <= 20; ++i) id.push_back(i);
  d.modules.push_back({kProgram, 0x10000, "/opt/vantrel/bin/vantrel", id});
  d.modules.push_back({kLibrary, 0x2000, "/usr/lib/libplain.so", {}});
  Exception e;
  e.thread_id = kThread;
  e.signal = 11;
  e.code = 1;
  e.address = 0;
  e.registers = t.registers;
  d.exception = e;
  d.requesting_thread_id = kThread;
  d.maps = "00400000-00410000 r-xp 00000000 08:01 1 /opt/vantrel/bin/vantrel\n";
  return d;
}

}  // namespace vantrel::minidump::fixture
