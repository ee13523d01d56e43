/*
 * Walks thread stacks from a fixture dump and checks the code addresses found, innermost first.
 * The walker takes frame 0 from rip, follows saved frame pointers where they are usable, and
 * otherwise scans the stack for words that lie in a code range. Tests alter their own copy of the
 * thread before walking it.
 */
#include "crash_reporting/minidump/stack_walker.h"

#include <gtest/gtest.h>

#include "dump_fixture.h"

namespace vantrel::minidump {
namespace {

namespace f = fixture;

const std::vector<AddressRange> kModules{{f::kProgram, f::kProgram + 0x10000}};

std::vector<std::uint64_t> walk(const Thread& t, std::vector<AddressRange> modules = kModules) {
  StackMemory memory{t.stack.start, t.stack.bytes};
  return walk_stack({t.registers.rip, t.registers.rsp, t.registers.rbp}, memory, modules);
}

TEST(StackWalker, FollowsTheFramePointerChain) {
  auto t = f::dump().threads[0];
  EXPECT_EQ(walk(t), (std::vector<std::uint64_t>{f::kCrashIp, f::kCaller, f::kOutermost}));
}

TEST(StackWalker, ScansForReturnAddressesWhereFramePointersFail) {
  struct Case {
    const char* what;
    std::uint64_t rbp;
  };
  // A leaf in code built without frame pointers leaves rbp holding anything.
  const Case cases[] = {{"rbp below the stack pointer", 0x10},
                        {"rbp not aligned", f::kStack + 0x41},
                        {"rbp outside the stack", 0x7ffe00000000}};
  for (const auto& c : cases) {
    auto t = f::dump().threads[0];
    t.registers.rbp = c.rbp;
    // The scan goes up from rsp, so this planted word, inside kModules, must be met before the
    // return addresses of the intact chain.
    f::put_word(t.stack, f::kStack + 0x10, f::kCaller + 0x10);  // a return address in a plain frame
    auto frames = walk(t);
    ASSERT_GE(frames.size(), 2u) << c.what;
    EXPECT_EQ(frames[1], f::kCaller + 0x10) << c.what;
  }
}

TEST(StackWalker, CodeRangesInAnyOrderAndOverlapping) {
  auto t = f::dump().threads[0];
  const std::vector<AddressRange> code{{f::kOutermost, f::kOutermost + 0x10},
                                       {f::kProgram, f::kCaller + 0x100},
                                       {f::kProgram + 0x100, f::kProgram + 0x200}};
  EXPECT_EQ(walk(t, code), (std::vector<std::uint64_t>{f::kCrashIp, f::kCaller, f::kOutermost}));
}

TEST(StackWalker, ReturnAddressOutsideModulesIsNoFrame) {
  auto t = f::dump().threads[0];
  // With no code ranges even valid return addresses are refused, yet rip is still reported: frame
  // 0 is not checked against the ranges.
  EXPECT_EQ(walk(t, {}), (std::vector<std::uint64_t>{f::kCrashIp}));
}

TEST(StackWalker, FramePointerCycleEnds) {
  auto t = f::dump().threads[0];
  f::put_word(t.stack, f::kStack + 0x80, f::kStack + 0x40);  // points back down the stack
  auto frames = walk(t);
  EXPECT_LE(frames.size(), kMaxFrames);
  EXPECT_EQ(frames[2], f::kOutermost);
}

TEST(StackWalker, StackPointerAtTheTopOfAddressesIsSafe) {
  Thread t;
  t.registers.rip = f::kCrashIp;
  // The stack covers the 15 bytes from ...fff0 to ...fffe. An 8-byte read at rbp, ...fff8, would
  // need ...ffff as well, and rsp + 8 wraps round to 3, so bounds checks must not rely on a sum
  // that can overflow.
  t.registers.rsp = UINT64_MAX - 4;
  t.registers.rbp = UINT64_MAX - 7;
  t.stack = {UINT64_MAX - 15, std::vector<std::uint8_t>(15)};
  EXPECT_EQ(walk(t), (std::vector<std::uint64_t>{f::kCrashIp}));
}

}  // namespace
}  // namespace vantrel::minidump
