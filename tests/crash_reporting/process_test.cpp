// The parts of the monitor that read the running system: memory maps, build ids, the
// monitor's settings and its private files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "crash_reporting/minidump/elf_build_id.h"
#include "crash_reporting/minidump/process_maps.h"
#include "crash_reporting/monitor/monitor_process.h"
#include "crash_reporting/monitor/monitor_server.h"

namespace vantrel {
namespace {

using namespace minidump;
using namespace crash_monitor;

TEST(ProcessMaps, FilesMappedFromTheirStartAreModules) {
  // One program in three adjacent mappings, anonymous memory right behind it, a library mapped
  // only from offset 0x2000, a path with a space, the stack, and a line that does not parse.
  const char* text =
      "55d0a0000000-55d0a0001000 r--p 00000000 08:01 17 /usr/bin/prog\n"
      "55d0a0001000-55d0a0005000 r-xp 00001000 08:01 17 /usr/bin/prog\n"
      "55d0a0005000-55d0a0006000 rw-p 00005000 08:01 17 /usr/bin/prog\n"
      "55d0a0006000-55d0a0008000 rw-p 00000000 00:00 0 \n"
      "7f0000000000-7f0000001000 r--p 00002000 08:01 18 /usr/lib/tail-only.so\n"
      "7f0000010000-7f0000020000 r-xp 00000000 08:01 19 /usr/lib/with space.so\n"
      "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0 [stack]\n"
      "not a mapping line\n";
  auto maps = parse_maps(text);
  // Eight lines go in; the malformed one is skipped without spoilt neighbours.
  ASSERT_EQ(maps.size(), 7u);
  EXPECT_TRUE(maps[1].executable);
  EXPECT_EQ(maps[3].path, "");
  auto modules = modules_from_maps(maps);
  // The library without a mapping at offset 0 is left out, and so are the anonymous memory and the
  // stack, although their offset is 0.
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].path, "/usr/bin/prog");
  EXPECT_EQ(modules[0].base, 0x55d0a0000000u);
  // The span runs to the end of the program's third mapping. The anonymous range that starts at
  // that very address does not extend it.
  EXPECT_EQ(modules[0].end, 0x55d0a0006000u);
  EXPECT_EQ(modules[1].path, "/usr/lib/with space.so");
}

// This test program is linked with a fixed build id (see CMakeLists.txt).
TEST(ElfBuildId, ReadsTheBuildIdOfALoadedImage) {
  std::ifstream in("/proc/self/maps");
  std::stringstream text;
  text << in.rdbuf();
  char self[4096] = {};
  // readlink does not write a terminator. The zeroed array and the size reduced by one make sure
  // the path ends.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The process inspects itself, so an address from its own maps can be used as a pointer
  // directly.
  auto self_read = [](std::uint64_t address, void* out, std::size_t size) {
    std::memcpy(out, reinterpret_cast<const void*>(address), size);
    return true;
  };
  // Will point into the modules vector, which therefore has to stay unchanged while this is in
  // use.
  const ModuleSpan* program = nullptr;
  auto modules = modules_from_maps(parse_maps(text.str()));
  for (const auto& m : modules)
    if (m.path == self) program = &m;
  ASSERT_TRUE(program);
  auto id = elf_build_id(self_read, program->base);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, (std::vector<std::uint8_t>{0x76, 0x61, 0x6e, 0x74, 0x72, 0x65, 0x6c, 0x00, 0x01, 0x02}));

  // An ELF64 header is 64 bytes long, so reading a whole header from here stays inside the array.
  static const char not_elf[64] = "plain data, not an image";
  EXPECT_FALSE(elf_build_id(self_read, reinterpret_cast<std::uint64_t>(not_elf)));
  // A reader that fails gives no id, even at an address where a valid image lies.
  EXPECT_FALSE(elf_build_id([](auto, auto, auto) { return false; }, program->base));
}

TEST(MonitorSettings, ReadFromTheTwoVariables) {
  struct Case {
    const char* server;
    const char* pid;
    bool ok;
  };
  // The socket needs the "path:" prefix and an absolute path, and the last case shows that its
  // length is limited too. The pid must be all digits and greater than 1; 99999999999999999999
  // does not fit even in 64 bits.
  const Case cases[] = {
      {"path:/run/user/1/vantrel-crash-a/temp-socket-1", "1234", true},
      {nullptr, "1234", false},
      {"path:/tmp/s", nullptr, false},
      {"/tmp/s", "1234", false},
      {"path:", "1234", false},
      {"path:relative/s", "1234", false},
      {"path:/tmp/s", "12x", false},
      {"path:/tmp/s", "-5", false},
      {"path:/tmp/s", "1", false},
      {"path:/tmp/s", "", false},
      {"path:/tmp/s", "99999999999999999999", false},
      {"path:/tmp/"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "1234", false},
  };
  for (const auto& c : cases) {
    auto s = parse_monitor_settings(c.server, c.pid);
    // A null pointer must not be streamed as a C string, so "-" is printed for a missing variable.
    EXPECT_EQ(s.has_value(), c.ok) << (c.server ? c.server : "-") << " " << (c.pid ? c.pid : "-");
  }
  auto s = parse_monitor_settings("path:/tmp/x/temp-socket-1", "1234");
  EXPECT_EQ(s->socket_path, "/tmp/x/temp-socket-1");
  EXPECT_EQ(s->parent, 1234);
}

TEST(MonitorSettings, EnvironmentCarriesOnlyTheMonitorsOwnVariables) {
  // Holds old values of both variables, which must go, and one whose name only starts the same,
  // which must stay: names are compared in full, not by prefix. The null pointer ends the list, as
  // in environ.
  const char* parent[] = {"HOME=/home/u", "_SENTRY_CRASH_REPORTER_SERVER=path:/old",
                          "_SENTRY_CRASH_REPORTER_SERVER_PID=9", "_SENTRY_CRASH_REPORTER_SERVERX=kept", nullptr};
  auto env = monitor_environment(parent, {"/run/x/temp-socket-u", 321});
  // Inherited entries come first in their old order, then the two new ones, so each name occurs
  // once.
  EXPECT_EQ(env, (std::vector<std::string>{"HOME=/home/u", "_SENTRY_CRASH_REPORTER_SERVERX=kept",
                                           "_SENTRY_CRASH_REPORTER_SERVER=path:/run/x/temp-socket-u",
                                           "_SENTRY_CRASH_REPORTER_SERVER_PID=321"}));
}

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantrel-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
  std::string root_;
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
  // failed stat gives 0, which matches none of the modes expected here.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(PrivateFiles, FolderIsPrivateAndUnderTheRuntimeFolderOnlyWhenThatIsPrivate) {
  struct Case {
    mode_t runtime_mode;
    bool under_runtime;
  };
  // With 0755 other users can enter the runtime folder, so the private folder must be made
  // elsewhere, still with mode 0700.
  for (auto c : {Case{0700, true}, Case{0755, false}}) {
    chmod(root_.c_str(), c.runtime_mode);
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    auto folder = make_private_folder();
    ASSERT_TRUE(folder);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(folder->rfind(root_ + "/", 0) == 0, c.under_runtime) << *folder;
    EXPECT_EQ(mode_of(*folder), 0700u);
    rmdir(folder->c_str());
  }
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(PrivateFiles, DumpFilesAreNewAndReadableByTheUserOnly) {
  auto path = write_dump_file(root_, {1, 2, 3});
  ASSERT_TRUE(path);
  // The folder, one slash, a name of 36 characters and the four of ".dmp".
  EXPECT_EQ(path->size(), root_.size() + 1 + 36 + 4);
  EXPECT_EQ(path->substr(path->size() - 4), ".dmp");
  EXPECT_EQ(mode_of(*path), 0600u);
  // A missing folder is not created; the result is simply empty.
  EXPECT_FALSE(write_dump_file(root_ + "/missing", {1}));
}

}  // namespace
}  // namespace vantrel
