/*
 * Exercises the opt-out marker on a real file system below a temporary home: where the environment
 * places it, what switching reporting on and off does to it, and which failures come back as the
 * save message. The marker's existence alone decides, so several tests put odd things at its path.
 * Start-up is then checked with the marker present and with an endpoint that does not parse. The
 * functions under test read process-wide environment variables, so the tests put back or isolate
 * what they change.
 */
#include "crash_reporting/preference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "crash_reporting/crash_reporting.h"
#include "crash_reporting/messages.h"

namespace vantrel::crash_reporting {
namespace {

namespace fs = std::filesystem;

// A home folder of its own for each test, with XDG_DATA_HOME unset.
class Preference : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-preference-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string's own buffer, hence data() on a
    // non-const string.
    home_ = mkdtemp(pattern.data());
    // Has to happen before HOME is replaced. The value is copied because a pointer from getenv may
    // not outlive a later setenv.
    saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    // An absolute value inherited from the caller would win over HOME and lead the tests out of
    // the temporary folder.
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    setenv("HOME", saved_home_.c_str(), 1);
    std::error_code ignored;
    // Owner rights come back first, since a folder without them could not be emptied. The
    // error_code overloads keep a failed clean-up from throwing.
    fs::permissions(home_, fs::perms::owner_all, ignored);
    fs::remove_all(home_, ignored);
  }
  fs::path folder() const { return home_ / ".local/share/com.quillforge.vantrel"; }
  fs::path marker() const { return folder() / "disable-crash-reports"; }

  fs::path home_;
  std::string saved_home_;
};

TEST_F(Preference, TheMarkerLivesInTheDataFolder) {
  EXPECT_EQ(opt_out_file().value(), marker().string());
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  EXPECT_EQ(opt_out_file().value(), (home_ / "data/com.quillforge.vantrel/disable-crash-reports").string());
  // Only an absolute path counts; a relative one falls back to the folder below HOME.
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(opt_out_file().value(), marker().string());
}

TEST_F(Preference, AFreshAccountReportsAndTurningOffWritesAnEmptyMarker) {
  EXPECT_TRUE(crash_reporting_enabled());
  EXPECT_TRUE(set_crash_reporting(true).ok());  // no marker to remove
  ASSERT_TRUE(set_crash_reporting(false).ok());
  EXPECT_TRUE(fs::is_regular_file(marker()));
  EXPECT_EQ(fs::file_size(marker()), 0u);
  EXPECT_FALSE(crash_reporting_enabled());
  EXPECT_TRUE(set_crash_reporting(false).ok());  // twice is fine
  ASSERT_TRUE(set_crash_reporting(true).ok());
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_TRUE(fs::is_directory(folder()));  // the folder stays
  EXPECT_TRUE(crash_reporting_enabled());
}

TEST_F(Preference, AMarkerWithContentCountsAsOffAndIsTruncated) {
  fs::create_directories(folder());
  // The temporary stream closes at the end of the statement, so the 15 characters are on disk
  // before the next check.
  std::ofstream(marker()) << "left by someone";
  EXPECT_FALSE(crash_reporting_enabled());
  ASSERT_TRUE(set_crash_reporting(false).ok());
  EXPECT_EQ(fs::file_size(marker()), 0u);
}

TEST_F(Preference, AMarkerThatIsAFolderCannotBeRemoved) {
  // create_directories makes the marker's own path a folder. It exists, so reporting counts as
  // off, but it cannot be removed as a marker file.
  fs::create_directories(marker());
  EXPECT_FALSE(crash_reporting_enabled());
  auto r = set_crash_reporting(true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), text::kCouldNotSave);
  EXPECT_TRUE(fs::is_directory(marker()));
}

TEST_F(Preference, APlantedLinkIsNotFollowed) {
  fs::create_directories(folder());
  auto target = home_ / "precious.txt";
  std::ofstream(target) << "keep me";
  // Writing through this link would truncate the target to zero bytes; the seven characters of
  // "keep me" must survive.
  fs::create_symlink(target, marker());
  auto r = set_crash_reporting(false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), text::kCouldNotSave);
  EXPECT_EQ(fs::file_size(target), 7u);
}

TEST_F(Preference, FileSystemFailuresAnswerTheSaveText) {
  // A file where the data folder should be: no folder can be made below it, and the marker's
  // existence cannot be checked, so reporting counts as off.
  fs::create_directories(home_ / ".local");
  std::ofstream(home_ / ".local/share") << "not a folder";
  auto r = set_crash_reporting(false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), text::kCouldNotSave);
  EXPECT_FALSE(crash_reporting_enabled());
  EXPECT_EQ(set_crash_reporting(true).error(), text::kCouldNotSave);
}

TEST_F(Preference, WithMarkerPresentInitSetsUpNothing) {
  ASSERT_TRUE(set_crash_reporting(false).ok());
  // Keeps a value inherited from the surrounding environment from reaching init().
  unsetenv("_SENTRY_CRASH_REPORTER_SERVER");
  EXPECT_FALSE(init().has_value());
  EXPECT_EQ(current_client(), nullptr);
}

TEST_F(Preference, AnEndpointThatDoesNotParseStopsStartUp) {
  // In this style the child process runs the test binary anew up to this test, instead of carrying
  // on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child, so its environment changes do not reach later tests. The
  // child must exit with 101 and print exactly this line to stderr; an init() that returned would
  // fail the test.
  EXPECT_EXIT(
      {
        setenv("VANTREL_CRASH_ENDPOINT", "https://no-key-here.example/1", 1);
        unsetenv("_SENTRY_CRASH_REPORTER_SERVER");
        init();
      },
      ::testing::ExitedWithCode(101), "^invalid value for DSN\n$");
}

TEST(Endpoint, ARunTimeEndpointIsUsedOnlyOverHttpsOrOnThisMachine) {
  const char* set_by_the_run = std::getenv("VANTREL_CRASH_ENDPOINT");
  const std::string before = set_by_the_run ? set_by_the_run : "";
  unsetenv("VANTREL_CRASH_ENDPOINT");
  // Read while the variable is unset, as the value expected whenever a configured endpoint is
  // refused.
  const std::string built_in = endpoint();
  struct Case {
    const char* configured;
    bool used;
  };
  const Case cases[] = {
      {"https://0123456789abcdef0123456789abcdef@reports.example.org/42", true},
      {"http://0123456789abcdef0123456789abcdef@127.0.0.1:9/42", true},
      {"http://0123456789abcdef0123456789abcdef@127.200.0.1/42", true},
      {"http://0123456789abcdef0123456789abcdef@[::1]/42", true},
      {"http://0123456789abcdef0123456789abcdef@reports.example.org/42", false},
      {"http://0123456789abcdef0123456789abcdef@localhost:9/42", false},
      {"http://0123456789abcdef0123456789abcdef@127.0.0.1.example.org/42", false},
      {"http://0123456789abcdef0123456789abcdef@128.0.0.1/42", false},
      // Stops start-up as an unparsable built-in endpoint would.
      {"https://no-key-here.example/1", true},
  };
  for (const auto& c : cases) {
    // endpoint() has to look at the variable on every call, or the later cases would see the first
    // answer.
    setenv("VANTREL_CRASH_ENDPOINT", c.configured, 1);
    EXPECT_EQ(endpoint(), c.used ? c.configured : built_in) << c.configured;
  }
  // Unset and empty are treated alike here: both end as unset.
  if (before.empty()) {
    unsetenv("VANTREL_CRASH_ENDPOINT");
  } else {
    setenv("VANTREL_CRASH_ENDPOINT", before.c_str(), 1);
  }
}

TEST(Release, IsThePackageAndItsVersion) {
  EXPECT_EQ(release(), "vantrel-next@3.0.1");
  // Both calls must return a reference to one and the same string, not to a new one each time.
  EXPECT_EQ(&release(), &release());
}

}  // namespace
}  // namespace vantrel::crash_reporting
