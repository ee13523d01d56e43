// Installing release archives into an installation of the probe, without a server: archives
// made here entry by entry with libarchive, including ones no release tool would make.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "installed_program.h"
#include "updates/install.h"
#include "updates/messages.h"

namespace vantrel::updates {
namespace {

namespace fs = std::filesystem;
namespace t = text;
using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// One archive entry to write. The defaults describe an empty regular file with mode 0644, so a
// case names only what differs.
struct Entry {
  std::string name;
  mode_t type = AE_IFREG;
  int mode = 0644;
  std::string data = "";
  std::string link = "";      // a symbolic link's target
  std::string hardlink = "";  // the earlier entry this one is a hard link to
};

// Writes the entries in the given order and with the names as they stand, duplicates and
// ../../evil included, because several cases turn on just that. Restricted pax keeps to plain
// ustar headers where the values fit, which lets declaring() patch a header at fixed offsets.
Bytes tar_of(const std::vector<Entry>& entries) {
  Bytes out;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  // Leaves the last block at its own length instead of padding it to the writer's full block size.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* into, const void* data, size_t n) -> la_ssize_t {
        auto* bytes = static_cast<const std::uint8_t*>(data);
        static_cast<Bytes*>(into)->insert(static_cast<Bytes*>(into)->end(), bytes, bytes + n);
        // Reports the whole piece as taken; libarchive hands the archive over in as many pieces as
        // it likes.
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.mode);
    if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
    if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    // A link has its target in the header and no data, so its size is 0.
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    // A name or type that the writer itself will not take shows up here, and not later as a
    // puzzling result of the install.
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name << ": " << archive_error_string(a);
    if (!e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// The tar header of `name` made to declare `size` bytes, which the archive does not hold.
Bytes declaring(Bytes tar, const std::string& name, std::uint64_t size) {
  // A tar is a row of 512-byte blocks, so each header starts at a multiple of 512, with the name
  // in its first 100 bytes.
  for (std::size_t at = 0; at + 512 <= tar.size(); at += 512) {
    char* header = reinterpret_cast<char*>(tar.data() + at);
    if (std::strncmp(header, name.c_str(), 100) != 0) continue;
    // The size field is 12 bytes at offset 124: eleven octal digits and a closing null.
    // 2'000'000'000 is written as 16715312000.
    std::snprintf(header + 124, 12, "%011llo", static_cast<unsigned long long>(size));
    // The checksum is the sum of all 512 header bytes with its own field counted as eight spaces,
    // so the field is blanked before the sum is taken. With the old sum a reader would reject the
    // header as damaged and never come to the size.
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(header[i]);
    // Six digits and a null fill seven bytes; the eighth keeps its space. The sum is at most 512 *
    // 255 = 130560, which fits in six octal digits.
    std::snprintf(header + 148, 8, "%06o", sum);
    return tar;
  }
  ADD_FAILURE() << name << " is not in the archive";
  return tar;
}

// Put into the refused archives so that they fail for the one thing under test and not for lack of
// a program.
const Entry kProgram{"update_probe", AE_IFREG, 0755, "#!/bin/sh\necho new\n"};

// Version 3.1.0 of the probe, a program that runs.
Bytes release_3_1_0() {
  // Carries the built probe itself, because the kill test starts what was installed.
  return tar_of(
      {{"update_probe", AE_IFREG, 0755, read_text(VANTREL_UPDATE_PROBE)}, {"VERSION", AE_IFREG, 0644, "3.1.0\n"}});
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal: mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/vantrel-install-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A fresh installation of 3.0.1 in a folder of its own, with a file of the user's beside it.
  InstalledProgram fresh() {
    // Removes the case before, so a loop can call this once per round. An InstalledProgram from an
    // earlier call has no files behind it any more.
    fs::remove_all(dir_ / "case");
    fs::create_directories(dir_ / "case");
    write_text(dir_ / "case" / "outside.txt", "mine");
    return InstalledProgram::make(dir_ / "case" / "vantrel");
  }
  fs::path dir_;
};

TEST_F(Install, ArchivesThatAProgramFolderCannotHoldAreRefused) {
  std::vector<Entry> many{kProgram};
  // With the program that makes 10001 entries, against the limit of 1000 in the expected message.
  for (int i = 0; i < 10000; ++i) many.push_back({"f" + std::to_string(i), AE_IFREG, 0644, "x"});
  struct Case {
    const char* what;
    Bytes archive;
    // The exact message, or empty where only the opening shared by all unpack failures is
    // compared.
    std::string error;
  };
  // The new version's folder is case/vantrel/3.1.0, so ../../outside.txt from there is
  // case/outside.txt, the file fresh() writes. The link through another link looks harmless as
  // text, since s/../outside.txt shortens to outside.txt; but s points to the folder itself, so
  // s/.. is the folder above it. The hard link case depends on order: update_probe is in that
  // archive, but only after the entry that links to it. The declared 2'000'000'000 bytes exceed
  // 1024 MiB, which is 1'073'741'824.
  const Case cases[] = {
      {"link to an absolute path", tar_of({kProgram, {"lib", AE_IFLNK, 0777, "", "/etc"}}),
       t::unpack_failed("the link lib points to the absolute path /etc")},
      {"link that climbs out", tar_of({kProgram, {"up", AE_IFLNK, 0777, "", "../../outside.txt"}}),
       t::unpack_failed("the link up leads outside the program's folder")},
      {"link that climbs out through another link",
       tar_of({kProgram, {"a", AE_IFLNK, 0777, "", "s/../outside.txt"}, {"s", AE_IFLNK, 0777, "", "."}}),
       t::unpack_failed("the link a leads outside the program's folder")},
      {"named pipe", tar_of({kProgram, {"pipe", AE_IFIFO}}), t::unpack_failed("the entry pipe is a named pipe")},
      {"device", tar_of({kProgram, {"null", AE_IFCHR, 0666}}), t::unpack_failed("the entry null is a device")},
      {"10,000 entries", tar_of(many), t::unpack_failed("it holds more than 1000 entries")},
      {"2 GB declared", declaring(tar_of({kProgram, {"big.bin", AE_IFREG, 0644, "x"}}), "big.bin", 2'000'000'000),
       t::unpack_failed("it unpacks to more than 1024 MiB")},
      {"path out of the folder", tar_of({kProgram, {"../../evil", AE_IFREG, 0644, "x"}}),
       t::unpack_failed("the entry ../../evil lies outside the folder")},
      {"hard link out of the folder", tar_of({kProgram, {"h", AE_IFREG, 0644, "", "", "../../outside.txt"}}),
       t::unpack_failed("the entry h links outside the folder")},
      {"hard link to a file it does not hold", tar_of({{"h", AE_IFREG, 0644, "", "", "update_probe"}, kProgram}),
       t::unpack_failed("the entry h links to update_probe, which is not a file unpacked before it")},
      {"an entry twice", tar_of({kProgram, {"./update_probe", AE_IFLNK, 0777, "", "VERSION"}}),
       t::unpack_failed("the entry ./update_probe appears twice")},
      {"no program", tar_of({{"VERSION", AE_IFREG, 0644, "3.1.0\n"}}), t::kNoExecutable},
      // Refused by the writer before the links are checked: nothing is written through a link.
      {"file written through a link that climbs out",
       tar_of({kProgram, {"up", AE_IFLNK, 0777, "", ".."}, {"up/evil", AE_IFREG, 0644, "x"}}), ""},
      {"not an archive", Bytes(1000, 'x'), ""},
  };
  for (const auto& c : cases) {
    auto installed = fresh();
    auto r = install_archive(c.archive, installed.installation(), "3.1.0");
    ASSERT_FALSE(r.ok()) << c.what;
    if (c.error.empty()) {
      EXPECT_TRUE(r.error().starts_with(t::unpack_failed(""))) << c.what << ": " << r.error();
    } else {
      EXPECT_EQ(r.error(), c.error) << c.what;
    }
    // A refusal must leave no trace: no staging folder and no 3.1.0 in the root, the old version
    // unchanged and still current, and nothing new or altered beside the installation.
    EXPECT_EQ(names_in(installed.root), (std::set<std::string>{kCurrentLink, "3.0.1"})) << c.what;
    EXPECT_EQ(names_in(installed.root / "3.0.1"), (std::set<std::string>{"VERSION", "update_probe"})) << c.what;
    EXPECT_EQ(installed.current_version(), "3.0.1\n") << c.what;
    EXPECT_EQ(names_in(dir_ / "case"), (std::set<std::string>{"outside.txt", "vantrel"})) << c.what;
    EXPECT_EQ(read_text(dir_ / "case" / "outside.txt"), "mine") << c.what;
  }
}

TEST_F(Install, FilesLinksAndFoldersArriveWithoutSpecialBits) {
  auto installed = fresh();
  // The archive has no entry for lib itself, so the install has to make that folder for the files
  // in it.
  auto program = install_archive(tar_of({{".", AE_IFDIR, 0700},
                                         {"update_probe", AE_IFREG, 04755, "#!/bin/sh\n"},
                                         {"helper", AE_IFREG, 02750, "x"},
                                         {"shared", AE_IFDIR, 01777},
                                         {"lib/libx.so.1", AE_IFREG, 0644, "library"},
                                         {"lib/libx.so", AE_IFLNK, 0777, "", "libx.so.1"},
                                         {"lib/copy", AE_IFREG, 0644, "", "", "lib/libx.so.1"}}),
                                 installed.installation(), "3.1.0");
  ASSERT_TRUE(program.ok()) << program.error();
  // The answer leads through the current link and not into 3.1.0, so it names whichever version is
  // current.
  EXPECT_EQ(*program, installed.root / "current" / "update_probe");
  const fs::path v = installed.root / "3.1.0";
  EXPECT_EQ(installed.current_folder(), v);
  struct Mode {
    const char* name;
    fs::perms perms;
  };
  // The set-user, set-group and sticky bits are dropped and the rest is kept: 04755 becomes 0755,
  // 02750 becomes 0750 and 01777 becomes 0777. The version folder ends as 0755 although the
  // archive's own entry for it says 0700.
  for (const auto& m : {Mode{".", fs::perms(0755)}, Mode{"update_probe", fs::perms(0755)},
                        Mode{"helper", fs::perms(0750)}, Mode{"shared", fs::perms(0777)}}) {
    EXPECT_EQ(fs::symlink_status(v / m.name).permissions(), m.perms) << m.name;
  }
  EXPECT_EQ(fs::read_symlink(v / "lib" / "libx.so"), "libx.so.1");
  EXPECT_EQ(read_text(v / "lib" / "copy"), "library");
  EXPECT_EQ(names_in(installed.root), (std::set<std::string>{kCurrentLink, "3.0.1", "3.1.0"}));
}

TEST_F(Install, KilledAtAnyStepTheNextStartRunsTheOldOrTheNewVersion) {
  const Bytes release = release_3_1_0();
  struct Case {
    InstallStep killed_after;
    const char* then_running;
  };
  // Switched is the dividing line: a kill after any earlier step leaves 3.0.1 as the version that
  // starts.
  const Case cases[] = {
      {InstallStep::Staged, "3.0.1"}, {InstallStep::Unpacked, "3.0.1"}, {InstallStep::Placed, "3.0.1"},
      {InstallStep::Linked, "3.0.1"}, {InstallStep::Switched, "3.1.0"},
  };
  for (const auto& c : cases) {
    const auto step = static_cast<int>(c.killed_after);
    auto installed = fresh();
    // The install runs in a child because SIGKILL cannot be caught: no destructor or clean-up of
    // the install runs, and the test itself lives on to look at what is left.
    const pid_t child = fork();
    if (child == 0) {
      InstallOptions options;
      options.after_step = [&](InstallStep s) {
        if (s == c.killed_after) raise(SIGKILL);
      };
      (void)install_archive(release, installed.installation(), "3.1.0", options);
      // Reached only when the step was never reported; the normal exit then fails the check for
      // SIGKILL below. _exit skips the exit handlers inherited from the test process.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;

    EXPECT_EQ(installed.start(), "running " + std::string(c.then_running) + "\n") << step;
    // After this branch 3.1.0 has started exactly once in each case: by the start above when the
    // kill came after Switched, otherwise by the start that follows the repeated install.
    if (c.killed_after != InstallStep::Switched) {
      // What the stopped install left is gone, and the install can run again.
      EXPECT_EQ(names_in(installed.root), (std::set<std::string>{kCurrentLink, "3.0.1"})) << step;
      auto again = install_archive(release, installed.installation(), "3.1.0");
      ASSERT_TRUE(again.ok()) << step << ": " << again.error();
      EXPECT_EQ(installed.start(), "running 3.1.0\n") << step;
    }
    // The old version stays until the new one has started once, and goes at the start after.
    EXPECT_EQ(names_in(installed.root), (std::set<std::string>{kCurrentLink, "3.0.1", "3.1.0"})) << step;
    EXPECT_EQ(installed.start(), "running 3.1.0\n") << step;
    EXPECT_EQ(names_in(installed.root), (std::set<std::string>{kCurrentLink, "3.1.0"})) << step;
  }
}

TEST_F(Install, OnlyTheLayoutOfAFolderOfItsOwnIsAnInstallation) {
  auto installed = fresh();
  const fs::path root = installed.root;
  // A version folder that current does not name, for the second case.
  fs::create_directories(root / "3.2.0");
  fs::create_symlink(root / "3.0.1" / "update_probe", root / "linked_probe");
  struct Case {
    const char* what;
    fs::path executable;
    bool found;
  };
  // The folder of the path decides: it must be the version that current names. A program directly
  // in the root, or in a folder that has no current link, is not taken for an installed one.
  const Case cases[] = {
      {"the version current names", root / "3.0.1" / "update_probe", true},
      {"another version", root / "3.2.0" / "update_probe", false},
      {"a folder without current", dir_ / "case" / "update_probe", false},
      {"the root itself", root / "update_probe", false},
  };
  for (const auto& c : cases) {
    auto found = find_installation(c.executable);
    EXPECT_EQ(found.ok(), c.found) << c.what;
    if (!c.found) {
      // The message names the folder that holds the executable, not the executable.
      EXPECT_EQ(found.error(), t::not_installed(c.executable.parent_path().string())) << c.what;
    }
  }
  // A second install while one holds the installation.
  auto lock = InstallLock::take(root);
  ASSERT_TRUE(lock.ok()) << lock.error();
  // The lock above is held until the test ends. The install must notice it even from the same
  // process, and answer with an error instead of waiting.
  auto r = install_archive(release_3_1_0(), installed.installation(), "3.1.0");
  EXPECT_EQ(r.ok() ? "" : r.error(), t::kInstallRunning);
}

}  // namespace
}  // namespace vantrel::updates
