#pragma once
// The minidump file format as far as this program writes and reads it: a header, a directory
// of streams, and the streams themselves. All values are little-endian; sizes and offsets
// below are those of the published format.
#include <cstddef>
#include <cstdint>

namespace vantrel::minidump {

inline constexpr std::uint32_t kSignature = 0x504d444d;  // "MDMP"
inline constexpr std::uint32_t kVersion = 0xa793;

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDirectoryEntrySize = 12;
inline constexpr std::size_t kLocationSize = 8;           // data size, offset
inline constexpr std::size_t kMemoryDescriptorSize = 16;  // start address, location
inline constexpr std::size_t kThreadSize = 48;
inline constexpr std::size_t kModuleSize = 108;
inline constexpr std::size_t kExceptionStreamSize = 168;
inline constexpr std::size_t kSystemInfoSize = 56;
inline constexpr std::size_t kBreakpadInfoSize = 12;

enum StreamType : std::uint32_t {
  kThreadList = 3,
  kModuleList = 4,
  kMemoryList = 5,
  kException = 6,
  kSystemInfo = 7,
  kBreakpadInfo = 0x47670001,  // which thread wrote the dump and which asked for it
  kLinuxMaps = 0x47670009,     // the text of /proc/<pid>/maps
};

// System information.
inline constexpr std::uint16_t kArchitectureAmd64 = 9;
inline constexpr std::uint32_t kPlatformLinux = 0x8201;

// Breakpad information: which of its two thread ids are valid.
inline constexpr std::uint32_t kDumpThreadValid = 1;
inline constexpr std::uint32_t kRequestingThreadValid = 2;

// Code-view record of an ELF module: this signature, then the raw build id.
inline constexpr std::uint32_t kCodeViewElfSignature = 0x4270454c;  // "BpEL"

// The x86-64 thread context.
namespace amd64 {
inline constexpr std::size_t kContextSize = 1232;
inline constexpr std::uint32_t kFlagsFull = 0x0010000f;  // control, integer, segments, floating point
inline constexpr std::size_t kFlags = 0x30;
inline constexpr std::size_t kMxCsr = 0x34;
inline constexpr std::size_t kSegCs = 0x38;  // then ds, es, fs, gs, ss (2 bytes each)
inline constexpr std::size_t kSegDs = 0x3a;
inline constexpr std::size_t kSegEs = 0x3c;
inline constexpr std::size_t kSegFs = 0x3e;
inline constexpr std::size_t kSegGs = 0x40;
inline constexpr std::size_t kSegSs = 0x42;
inline constexpr std::size_t kEFlags = 0x44;
// General registers, 8 bytes each, in this order from 0x78.
inline constexpr std::size_t kRax = 0x78;
inline constexpr std::size_t kRcx = 0x80;
inline constexpr std::size_t kRdx = 0x88;
inline constexpr std::size_t kRbx = 0x90;
inline constexpr std::size_t kRsp = 0x98;
inline constexpr std::size_t kRbp = 0xa0;
inline constexpr std::size_t kRsi = 0xa8;
inline constexpr std::size_t kRdi = 0xb0;
inline constexpr std::size_t kR8 = 0xb8;  // r8 to r15 follow, 8 bytes apart
inline constexpr std::size_t kRip = 0xf8;
inline constexpr std::size_t kFxSave = 0x100;  // 512 bytes in the FXSAVE layout
inline constexpr std::size_t kFxSaveSize = 512;
}  // namespace amd64

}  // namespace vantrel::minidump
