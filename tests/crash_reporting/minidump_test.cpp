#include <gtest/gtest.h>

#include <functional>

#include "crash_reporting/minidump/format.h"
#include "crash_reporting/minidump/reader.h"
#include "crash_reporting/minidump/writer.h"
#include "dump_fixture.h"

namespace vantrel::minidump {
namespace {

TEST(Minidump, WhatIsWrittenReadsBack) {
  auto bytes = encode_minidump(fixture::dump());
  auto dump = Minidump::parse(bytes);
  ASSERT_TRUE(dump);
  ASSERT_EQ(dump->threads.size(), 1u);
  EXPECT_EQ(dump->threads[0].id, fixture::kThread);
  EXPECT_EQ(dump->threads[0].stack_start, fixture::kStack);
  EXPECT_EQ(dump->threads[0].stack.size(), 0x200u);
  auto registers = read_registers(dump->threads[0].context);
  ASSERT_TRUE(registers);
  EXPECT_EQ(registers->rip, fixture::kCrashIp);
  EXPECT_EQ(registers->rsp, fixture::kStack);
  EXPECT_EQ(registers->rbp, fixture::kStack + 0x40);

  ASSERT_EQ(dump->modules.size(), 2u);
  EXPECT_EQ(dump->modules[0].name, "/opt/vantrel/bin/vantrel");
  EXPECT_EQ(dump->modules[0].base, fixture::kProgram);
  EXPECT_EQ(dump->modules[0].size, 0x10000u);
  EXPECT_EQ(dump->modules[0].build_id.size(), 20u);
  EXPECT_EQ(dump->modules[0].build_id[19], 20);
  EXPECT_TRUE(dump->modules[1].build_id.empty());

  ASSERT_TRUE(dump->exception);
  EXPECT_EQ(dump->exception->code, 11u);
  EXPECT_EQ(dump->exception->flags, 1u);
  EXPECT_EQ(dump->requesting_thread_id, fixture::kThread);
}

TEST(Minidump, ModuleNamesKeepEveryCharacter) {
  struct Case {
    std::string written, read;
  };
  const Case cases[] = {
      {"/home/José/Vantrel/vantrel", "/home/José/Vantrel/vantrel"},
      {"/opt/\xf0\x9f\x8e\xac/lib.so", "/opt/\xf0\x9f\x8e\xac/lib.so"},  // outside the first plane
      {"/bad/\xff\xc3", "/bad/\xef\xbf\xbd\xef\xbf\xbd"},                // not UTF-8: replacement marks
      {"", ""},
  };
  for (const auto& c : cases) {
    auto content = fixture::dump();
    content.modules[0].path = c.written;
    auto dump = Minidump::parse(encode_minidump(content));
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->modules[0].name, c.read) << c.written;
  }
}

TEST(Minidump, RequestingThreadIsOnlyTheOneTheDumpNames) {
  auto content = fixture::dump();
  content.requesting_thread_id.reset();
  EXPECT_FALSE(Minidump::parse(encode_minidump(content))->requesting_thread_id);
  content.exception.reset();
  EXPECT_FALSE(Minidump::parse(encode_minidump(content))->requesting_thread_id);
}

std::uint32_t word_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void set_word(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The directory entry of a stream type, as an offset into the file.
std::size_t entry_of(const std::vector<std::uint8_t>& b, std::uint32_t type) {
  auto dir = word_at(b, 12);
  for (std::uint32_t i = 0; i < word_at(b, 8); ++i)
    if (word_at(b, dir + i * kDirectoryEntrySize) == type) return dir + i * kDirectoryEntrySize;
  ADD_FAILURE() << "no stream " << type;
  return 0;
}

TEST(Minidump, MalformedFilesReadAsNothing) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut inside the header", [](auto& b) { b.resize(20); }},
      {"wrong signature", [](auto& b) { b[0] = 'X'; }},
      {"wrong version", [](auto& b) { set_word(b, 4, 0x1234); }},
      {"directory past the end", [](auto& b) { set_word(b, 12, static_cast<std::uint32_t>(b.size()) - 4); }},
      {"stream count beyond the file", [](auto& b) { set_word(b, 8, 0xffffffff); }},
      {"stream past the end", [](auto& b) { set_word(b, entry_of(b, kThreadList) + 8, 0xfffffff0); }},
      {"stream size past the end", [](auto& b) { set_word(b, entry_of(b, kModuleList) + 4, 0x7fffffff); }},
      {"thread count beyond its stream",
       [](auto& b) { set_word(b, word_at(b, entry_of(b, kThreadList) + 8), 0x10000000); }},
      {"thread stack past the end",
       [](auto& b) { set_word(b, word_at(b, entry_of(b, kThreadList) + 8) + 4 + 32, 0xffffffff); }},
      {"module name past the end",
       [](auto& b) { set_word(b, word_at(b, entry_of(b, kModuleList) + 8) + 4 + 20, 0xfffffffc); }},
      {"module name of odd length",
       [](auto& b) {
         auto name = word_at(b, word_at(b, entry_of(b, kModuleList) + 8) + 4 + 20);
         set_word(b, name, 3);
       }},
      {"code-view record past the end",
       [](auto& b) { set_word(b, word_at(b, entry_of(b, kModuleList) + 8) + 4 + 76 + 4, 0xfffffff0); }},
      {"exception stream too short", [](auto& b) { set_word(b, entry_of(b, kException) + 4, 100); }},
      {"another processor", [](auto& b) { b[word_at(b, entry_of(b, kSystemInfo) + 8)] = 5; }},
      {"no system information", [](auto& b) { set_word(b, entry_of(b, kSystemInfo), 0x1234); }},
  };
  for (const auto& c : cases) {
    auto bytes = encode_minidump(fixture::dump());
    c.damage(bytes);
    EXPECT_FALSE(Minidump::parse(bytes)) << c.what;
  }
}

TEST(Minidump, ShortContextHasNoRegisters) {
  std::vector<std::uint8_t> context(amd64::kContextSize - 1);
  EXPECT_FALSE(read_registers(context));
}

}  // namespace
}  // namespace vantrel::minidump
