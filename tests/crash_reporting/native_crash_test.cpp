/*
 * Each case starts from the fixture's dump, encodes it to minidump bytes, reads a trace back and
 * applies it to a client event that already holds an exception and an image list. Whatever of the
 * client's data is still there afterwards was not replaced, which is how the expectations tell a
 * full conversion from a partial one. Other tests feed unreadable paths, and one sends a real file
 * through the integration, the client and a recording transport while counting the bytes read.
 */
#include "crash_reporting/native_crash.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "crash_reporting/crash_reporting.h"
#include "crash_reporting/minidump/module_ids.h"
#include "crash_reporting/minidump/writer.h"
#include "crash_reporting/minidump_integration.h"
#include "dump_fixture.h"
#include "recorder.h"

namespace vantrel::crash_reporting {
namespace {

using json = nlohmann::ordered_json;
namespace f = minidump::fixture;

// The fixture's module looks nothing like this entry, so finding it in a converted event means the
// image list was left alone.
const json kClientImages = json::array({json{{"type", "symbolic"}, {"code_file", "from-the-client"}}});

json client_event() {
  return json{{"level", "fatal"},
              {"exception", {{"values", json::array({json{{"type", "Error"}, {"value", "from the client"}}})}}},
              {"debug_meta", {{"images", kClientImages}}}};
}

// Goes through encoded bytes rather than handing the content over directly, so each case covers
// the writer together with the reader.
json convert(const minidump::DumpContent& content) {
  auto bytes = minidump::encode_minidump(content);
  return apply_crash_trace(client_event(), crash_trace(bytes));
}

json frame(std::uint64_t address) {
  // The longest text is "0x", 16 hex digits and the terminator, 19 bytes in all.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
  return json{{"instruction_addr", text}};
}

// The debug id comes from the first 16 bytes of the code id, with the first three groups
// byte-swapped: 01020304 becomes 04030201, 0506 becomes 0605, 0708 becomes 0807. The last four
// bytes, 11121314, do not appear in it.
const json kFixtureImages = json::array({json{{"type", "symbolic"},
                                              {"code_file", "vantrel"},
                                              {"code_id", "0102030405060708090a0b0c0d0e0f1011121314"},
                                              {"debug_file", "vantrel"},
                                              {"debug_id", "04030201-0605-0807-090a-0b0c0d0e0f10"},
                                              {"image_addr", "0x400000"},
                                              {"image_size", 0x10000},
                                              {"image_vmaddr", "0x0"}}});
// Outermost caller first, crashing instruction last; the comparisons depend on this order.
const json kFixtureFrames = json::array({frame(f::kOutermost), frame(f::kCaller), frame(f::kCrashIp)});

TEST(NativeCrash, DumpsBecomeOneException) {
  struct Case {
    const char* what;
    std::function<void(minidump::DumpContent&)> change;
    json exception;  // the single exception expected
    json images;
  };
  const Case cases[] = {
      {"a crash with its exception", [](auto&) {},
       json{{"type", "SIGSEGV / SEGV_MAPERR"}, {"stacktrace", {{"frames", kFixtureFrames}}}}, kFixtureImages},
      {"no exception information", [](auto& d) { d.exception.reset(); },
       json{{"type", kNativeCrash}, {"stacktrace", {{"frames", kFixtureFrames}}}}, kFixtureImages},
      {"no requesting thread",
       [](auto& d) {
         d.exception.reset();
         d.requesting_thread_id.reset();
       },
       json{{"type", kNativeCrash}}, kClientImages},
      // The exception's thread does not stand in for it: only the thread that asked for the
      // dump is known to be the one that crashed.
      {"no requesting thread beside an exception", [](auto& d) { d.requesting_thread_id.reset(); },
       json{{"type", kNativeCrash}}, kClientImages},
      {"requesting thread not in the list", [](auto& d) { d.requesting_thread_id = 7, d.exception->thread_id = 7; },
       json{{"type", kNativeCrash}}, kClientImages},
      {"every frame outside the modules",
       [](auto& d) {
         // The fixture's module covered 0x400000 up to 0x410000. With its base moved above 4 GiB
         // and the instruction pointer at 0x500000, no frame falls inside a module, so the stack
         // trace is left out altogether. The exception type and the image list are still
         // converted.
         d.modules[0].base = 0x100000000;
         d.exception->registers.rip = 0x500000;
       },
       json{{"type", "SIGSEGV / SEGV_MAPERR"}},
       [] {
         // Works on a copy because the shared list is const. The module is still listed, at its
         // new address, although no frame lies in it.
         auto images = kFixtureImages;
         images[0]["image_addr"] = "0x100000000";
         return images;
       }()},
      {"an abort", [](auto& d) { d.exception->signal = 6, d.exception->code = static_cast<std::uint32_t>(-6); },
       json{{"type", "SIGABRT"}, {"stacktrace", {{"frames", kFixtureFrames}}}}, kFixtureImages},
  };
  for (const auto& c : cases) {
    // A fresh dump for each case, since change() edits it in place.
    auto content = f::dump();
    c.change(content);
    auto event = convert(content);
    // Compares the whole exception object, so a leftover client exception or an unexpected extra
    // key fails too. With ordered_json the order of the keys counts as well.
    EXPECT_EQ(event["exception"], json({{"values", json::array({c.exception})}})) << c.what;
    EXPECT_EQ(event["debug_meta"]["images"], c.images) << c.what;
    EXPECT_EQ(event["level"], "fatal") << c.what;
  }
}

TEST(NativeCrash, UnreadableDumpIsABareNativeCrash) {
  // A path that does not exist, a device that yields no bytes, and a folder: three different ways
  // for reading to fail, with one result.
  for (const char* path : {"/nonexistent/x.dmp", "/dev/null", "/"}) {
    auto event = apply_crash_trace(client_event(), read_crash_trace(path));
    EXPECT_EQ(event["exception"], json::parse(R"({"values":[{"type":"Native crash"}]})")) << path;
    EXPECT_EQ(event["debug_meta"]["images"], kClientImages) << path;
  }
}

// Bytes this thread has read through read() and its kind since it started.
std::uint64_t bytes_read_by_this_thread() {
  // The per-thread file leaves out what other threads read in the meantime.
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::uint64_t value = 0;
  // Each line is a name with its colon, then a number, so the colon is part of the key compared
  // below.
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(NativeCrash, TheMonitorConvertsADumpWithoutReadingItIntoMemory) {
  char folder[] = "/tmp/vantrel-dump-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/crash.dmp";
  {
    // A dump with 32 MiB of other streams' bytes after what the conversion reads.
    auto bytes = minidump::encode_minidump(f::dump());
    // The stream is closed at the end of this block, which puts all bytes in the file before the
    // capture opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string filler(1024 * 1024, '\0');
    for (int i = 0; i < 32; ++i) out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
  }
  // Declared before the client so that it is destroyed after it: the function from post() keeps a
  // pointer to this recorder.
  testing::Recorder recorder;
  auto minidump = std::make_shared<MinidumpIntegration>();
  minidump->set_before_capture(native_crash);
  auto options = client_options("https://0123456789abcdef0123456789abcdef@127.0.0.1:1/42");
  options.transport = std::make_shared<EventTransportFactory>(recorder.post());
  options.integrations = {minidump};
  Client client(std::move(options));

  const auto before = bytes_read_by_this_thread();
  minidump->capture_minidump(client, path);
  // The file is over 32 MiB, so reading it whole would go far past this limit, while 4 MiB leaves
  // room for headers, stacks and small buffers.
  EXPECT_LT(bytes_read_by_this_thread() - before, std::uint64_t{4} * 1024 * 1024);
  // The recorder knows only what has already been posted, so the queue has to drain before
  // events() is asked.
  ASSERT_TRUE(client.flush(std::chrono::seconds(5)));
  auto events = recorder.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["exception"]["values"][0]["type"], "SIGSEGV / SEGV_MAPERR");
  EXPECT_EQ(events[0]["exception"]["values"][0]["stacktrace"]["frames"], kFixtureFrames);
  unlink(path.c_str());
  rmdir(folder);
}

TEST(NativeCrash, DebugIdOfAShortBuildIdIsPadded) {
  // Five bytes are filled up with zeros to 16 and then swapped by group: aabbccdd gives ddccbbaa,
  // and ee00 gives 00ee.
  const std::uint8_t id[] = {0xaa, 0xbb, 0xcc, 0xdd, 0xee};
  EXPECT_EQ(minidump::debug_id_from_build_id(id), "ddccbbaa-00ee-0000-0000-000000000000");
}

}  // namespace
}  // namespace vantrel::crash_reporting
