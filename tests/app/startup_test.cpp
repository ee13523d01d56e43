/*
 * Runs the real start-up in a child process for each failure and checks the exit status and the
 * text on standard error. A seam makes one chosen step fail; the missing display is arranged
 * through the environment instead. The fixture points the data folder at a temporary one before it
 * stores the preference, so the user's own setting isn't touched.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/messages.h"
#include "app/run.h"
#include "crash_reporting/preference.h"
#include "private_display.h"

using namespace vantrel;

namespace {

// Never comes back: run has to end the process, so this is called only inside EXPECT_EXIT. Steps
// other than `step` get a success and go on as usual.
[[noreturn]] void run_failing_at(StartupStep step, const std::string& why) {
  static char name[] = "vantrel";
  static char* argv[] = {name, nullptr};
  StartupSeams seams;
  seams.fail_at = [step, why](StartupStep at) -> Result<void> {
    if (at == step) return fail(why);
    return {};
  };
  run(1, argv, seams);
}

// Regular-expression form of an exact text.
std::string literally(const std::string& text) {
  // EXPECT_EXIT searches standard error for a pattern, where a bare dot would match any character:
  // "a.b" becomes "a\.b".
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

class StartupDeathTest : public ::testing::Test {
 protected:
  // Reporting is switched off for these runs: with it on, start-up would start a crash
  // monitor, a copy of this test program.
  void SetUp() override {
    // This style starts the test binary again for each death test instead of carrying on in a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char folder[] = "/tmp/vantrel-startup-XXXXXX";
    // mkdtemp replaces the X's in place, so `folder` holds the real name only after this call.
    ASSERT_TRUE(mkdtemp(folder));
    data_home_ = folder;
    setenv("XDG_DATA_HOME", folder, 1);
    ASSERT_TRUE(crash_reporting::set_crash_reporting(false).ok());
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    std::system(("rm -rf '" + data_home_ + "'").c_str());
  }
  std::string data_home_;
};

TEST_F(StartupDeathTest, EachStepStopsWithItsTextAndStatus) {
  struct Case {
    StartupStep step;
    int status;
    std::string text;
  } cases[] = {
      {StartupStep::ContextThread, 1, "unable to create thread with 8MiB stack"},
      {StartupStep::ContextBuild, 101,
       "thread 'vantrel-context' panicked: the generated application context failed during creation: bad data"},
      {StartupStep::ApplicationBuild, 1, "could not launch Vantrel: no event loop"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(run_failing_at(c.step, c.step == StartupStep::ContextBuild ? "bad data" : "no event loop"),
                ::testing::ExitedWithCode(c.status), literally(c.text) + "\n");
  }
}

TEST_F(StartupDeathTest, NoDisplayMeansNoEventLoop) {
  // GTK fails before the window step; if that step were reached, its own text would appear and the
  // match would fail.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("GDK_BACKEND", "x11", 1);
        run_failing_at(StartupStep::Window, "not reached");
      },
      ::testing::ExitedWithCode(1),
      literally("could not launch Vantrel: failed to initialise GTK: cannot open display"));
}

TEST_F(StartupDeathTest, AWindowThatCannotBeCreatedStopsTheProgram) {
  const std::string display = vantrel::testing::PrivateDisplay::name();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not available";
  // GTK has to start for the window step to be reached, hence the working display.
  EXPECT_EXIT(
      {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        run_failing_at(StartupStep::Window, "no window today");
      },
      ::testing::ExitedWithCode(1), literally("Failed to setup app: no window today") + "\n");
}
