// The updater against a release server on loopback: a test certificate from openssl, keys and
// signatures from minisign, release archives of a copied install folder made with tar.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "installed_program.h"
#include "updates/flow.h"
#include "updates/messages.h"
#include "updates/signature.h"
#include "updates/version.h"

// Drives the updater end to end against a real HTTPS server process and then checks its pure parts
// alone. In a server case, make_release packs and signs a copy of the installed folder, publish
// writes the description that names it, and config points the updater at that description. The
// updater is then called directly or through the installed probe, and the result is read back from
// the install folder and from the server's request log. make_release has to run before publish,
// because publish embeds whichever signature was left last. The tests declared with plain TEST
// check configuration, version order and the trusted comment without the server.
extern char** environ;

namespace vantrel::updates {
namespace {

namespace fs = std::filesystem;
namespace t = text;
using namespace testing;

// Returns void because ASSERT_* can only be used in a function that does. The command's output is
// discarded, so on failure the command text is what the test reports.
void run(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

// `-w0` turns off line wrapping, so the result is one line without a newline and can go unescaped
// into a JSON string or a shell argument.
std::string base64_of(const fs::path& p) { return capture("base64 -w0 " + p.string()); }

// Started once for all cases: the certificate, the signing keys, the server.
class ReleaseServer : public ::testing::Test {
  // Public: the case table calls these through the fixture.
 public:
  // Runs before the first case and leaves dir_, server_ and port_ set for all of them. Certificate
  // and keys must exist before the server is spawned, since it gets the certificate's paths as
  // arguments.
  static void SetUpTestSuite() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/vantrel-updates-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directories(dir_ / "www");
    run(std::string(VANTREL_OPENSSL) +
        " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string());
    // Two key pairs: config() hands out release.pub only, so whatever is signed with `other` must
    // fail verification. `-W` makes keys without a password, which lets minisign run unattended.
    for (const char* name : {"release", "other"}) {
      run(std::string(VANTREL_MINISIGN) + " -G -W -f -p " + (dir_ / (std::string(name) + ".pub")).string() + " -s " +
          (dir_ / (std::string(name) + ".key")).string());
    }
    // The pipe carries the server's standard output back to this process, which learns the port
    // from it.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = VANTREL_RELEASE_SERVER, cert = (dir_ / "cert.pem").string(),
                      key = (dir_ / "key.pem").string(), www = (dir_ / "www").string();
    char* args[] = {const_cast<char*>(VANTREL_NODE), const_cast<char*>(script.c_str()), const_cast<char*>(cert.c_str()),
                    const_cast<char*>(key.c_str()),  const_cast<char*>(www.c_str()),    nullptr};
    ASSERT_EQ(posix_spawn(&server_, VANTREL_NODE, &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go: with it open, fgets below would wait forever
    // if the server exited without printing, instead of seeing the end of the stream.
    close(out[1]);
    char line[64] = {0};
    FILE* f = fdopen(out[0], "r");
    // Blocks until the server has printed its first line, so no case starts before that. A line
    // such as `port 40123` sets port_ to 40123.
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    ASSERT_EQ(std::sscanf(line, "port %d", &port_), 1);
  }
  static void TearDownTestSuite() {
    // server_ stays 0 when the set-up ended before the spawn, and kill(0, ...) would signal this
    // whole process group, the test runner included.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      // Reaps the child, and makes sure it has ended before its folder is removed.
      waitpid(server_, nullptr, 0);
    }
    // With an error_code, remove_all reports a failure here instead of throwing out of the
    // tear-down.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Gives the case a fresh installation and an empty request log. The test's name is used both
  // under `cases` and under `www`, so OneInstallAtATime is served from /OneInstallAtATime/. It can
  // be called again within one test, as RefusedReleasesInstallNothing does for each row.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    case_ = dir_ / "cases" / name;
    // InstalledProgram::make needs a root that does not exist. This also drops the archive.minisig
    // of an earlier round, so publish cannot pick up an old signature.
    fs::remove_all(case_);
    installed_ = InstalledProgram::make(case_ / "vantrel");
    fs::create_directories(dir_ / "www" / name / "vantrel");
    // requests() then shows only what was asked for since this point.
    fs::remove(dir_ / "requests.log");
  }

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

  // A release of `version`: the installed version's folder copied with a new version file (and
  // `extra_bytes` of random data), packed and signed with the trusted comment `comment`.
  // Answers the archive's path on the server; its signature is left in archive.minisig.
  std::string make_release(const std::string& version, const std::string& comment, const char* key = "release",
                           std::size_t extra_bytes = 0) {
    const fs::path folder = case_ / ("release-" + version);
    // Copies from the resolved folder, not from the `current` link. Without an overwrite option
    // fs::copy fails on files that are already there, so a version can be made only once between
    // two calls of SetUp.
    fs::copy(installed_.current_folder(), folder, fs::copy_options::recursive);
    write_text(folder / "VERSION", version + "\n");
    // Random bytes hardly compress, so the packed archive is at least about as large as
    // `extra_bytes`; zeros would shrink to almost nothing.
    if (extra_bytes)
      run("head -c " + std::to_string(extra_bytes) + " /dev/urandom > " + (folder / "data.bin").string());
    const std::string archive = "/" + case_.filename().string() + "/vantrel-" + version + ".tar.gz";
    // The leading slash is cut off because joining a path with an absolute one discards the left
    // side: `www` / "/X/a.tar.gz" would be just "/X/a.tar.gz".
    const fs::path file = dir_ / "www" / archive.substr(1);
    // The folder's entries by name: no entry for the folder itself.
    run("cd " + folder.string() + " && tar -czf " + file.string() + " *");
    // The signature goes to the case's folder under one fixed name, so each call replaces the one
    // before. The comment stands in single quotes for the shell, which keeps its tabs and spaces
    // but means it must not contain a single quote.
    run(std::string(VANTREL_MINISIGN) + " -S -W -s " + (dir_ / (std::string(key) + ".key")).string() + " -t '" +
        comment + "' -m " + file.string() + " -x " + (case_ / "archive.minisig").string());
    return archive;
  }

  // Publishes the release description of `version` under this case's endpoint.
  void publish(const std::string& version, const std::string& download) {
    const fs::path signature_file = case_ / "archive.minisig";
    // With no archive made since SetUp, the signature is an empty string. That is enough for cases
    // that stop at the check or never finish a download.
    const std::string signature = fs::exists(signature_file) ? base64_of(signature_file) : "";
    write_text(dir_ / "www" / case_.filename() / "vantrel" / "latest.json",
               R"({"version":")" + version + R"(","notes":"","platforms":{"linux-x86_64":{"url":")" + download +
                   R"(","signature":")" + signature + R"("}}})");
  }

  // A configuration that should succeed; cases change single fields of their copy. The self-signed
  // certificate serves as its own CA file, and the short stall limit keeps the cases with a
  // hanging transfer quick.
  UpdaterConfig config() const {
    UpdaterConfig c;
    c.endpoints = {url("/" + case_.filename().string() + "/vantrel/latest.json")};
    c.pubkey = base64_of(dir_ / "release.pub");
    c.current_version = "3.0.1";
    c.ca_file = (dir_ / "cert.pem").string();
    c.stall_timeout_s = 2;
    return c;
  }
  Installation target() const { return installed_.installation(); }
  std::string installed_version() const { return installed_.current_version(); }
  std::string requests() const { return read_text(dir_ / "requests.log"); }
  // What the installation holds besides the running version: an install's leftovers.
  std::set<std::string> leftovers() const {
    auto names = names_in(installed_.root);
    names.erase(kCurrentLink);
    names.erase("3.0.1");
    return names;
  }

  // Shared by the suite and set once in SetUpTestSuite; case_ and installed_ below belong to the
  // single test and are renewed by SetUp.
  static inline fs::path dir_;
  static inline pid_t server_ = 0;
  static inline int port_ = 0;
  fs::path case_;
  InstalledProgram installed_;
};

// Having nothing newer is a successful answer holding no version, not an error. The list covers
// the same version, older ones and a pre-release of the running version, which ranks below it.
TEST_F(ReleaseServer, NothingNewerAnswersNull) {
  for (const char* version : {"3.0.1", "3.0.0", "3.0.1-rc.1", "2.9.9"}) {
    publish(version, url("/none.tar.gz"));
    auto found = check_update(config());
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_FALSE(found->has_value()) << version;
  }
}

TEST_F(ReleaseServer, NewerReleaseIsInstalledAndTheNewProgramAnswers) {
  const std::string archive = make_release("3.1.0", "timestamp:1\tversion:3.1.0");
  publish("3.1.0", url(archive));
  auto found = check_update(config());
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->value_or(""), "3.1.0");

  // Files of the user's beside the program's version folder and beside the installation.
  write_text(installed_.root / "notes.txt", "mine");
  write_text(case_ / "beside.txt", "mine too");
  // Started by its bare name through PATH, from a folder that holds another file of that name:
  // the restart must start the installed program, not look the name up again.
  fs::create_directories(case_ / "bin");
  // Two links lead to the program: this one points through `current`, which in turn points to
  // 3.0.1 and, after the install, to 3.1.0.
  fs::create_symlink(installed_.root / kCurrentLink / "update_probe", case_ / "bin" / "update_probe");
  fs::create_directories(case_ / "elsewhere");
  // A restart that used the bare argv[0] as a path would resolve it in the working folder and run
  // this script, and its line would show up in the captured output.
  write_text(case_ / "elsewhere" / "update_probe", "#!/bin/sh\necho not the installed program\n");
  fs::permissions(case_ / "elsewhere" / "update_probe", fs::perms(0755));

  // The installed probe installs the release and starts itself again; the new copy finds
  // nothing newer than itself and says so.
  const std::string command = "cd " + (case_ / "elsewhere").string() + " && PATH=" + (case_ / "bin").string() +
                              ":.:/usr/bin:/bin update_probe " + config().endpoints[0] + " " + config().pubkey + " " +
                              config().ca_file + " 3.1.0";
  // The first probe exits right after spawning the second, but the second inherits the pipe, so
  // capture reads on until both are done. The second run gets the same arguments, is now 3.1.0
  // itself, and so answers that a new check is needed.
  EXPECT_EQ(capture(command), "running 3.0.1\nrunning 3.1.0\n" + std::string(t::kCheckAgain) + "\n");
  EXPECT_EQ(installed_version(), "3.1.0\n");
  // The archive has no entry for the version folder itself, so this mode cannot come from the
  // archive.
  EXPECT_EQ(fs::status(installed_.current_folder()).permissions(), fs::perms(0755));
  // The version it replaced stays until the new one has started once, and goes at the start
  // after that.
  EXPECT_EQ(names_in(installed_.root), (std::set<std::string>{"3.0.1", "3.1.0", kCurrentLink, "notes.txt"}));
  // Started without arguments, the probe settles the installation, prints its version and confirms
  // the start, with no install attempt. This is the second start of 3.1.0, the one that removes
  // 3.0.1.
  EXPECT_EQ(installed_.start(), "running 3.1.0\n");
  EXPECT_EQ(names_in(installed_.root), (std::set<std::string>{"3.1.0", kCurrentLink, "notes.txt"}));
  EXPECT_EQ(read_text(installed_.root / "notes.txt"), "mine");
  EXPECT_EQ(read_text(case_ / "beside.txt"), "mine too");
}

// The release on offer is newer and correctly signed, so only the program's location is left as a
// reason to refuse it. The log must show no archive request: the refusal comes before the
// download.
TEST_F(ReleaseServer, AProgramOutsideItsOwnFolderIsNotUpdated) {
  publish("3.1.0", url(make_release("3.1.0", "version:3.1.0")));
  // The program copied into a folder it shares with another program, as ~/.local/bin is.
  fs::create_directories(case_ / "bin");
  fs::copy_file(installed_.current_folder() / "update_probe", case_ / "bin" / "update_probe");
  write_text(case_ / "bin" / "VERSION", "3.0.1\n");
  write_text(case_ / "bin" / "other-tool", "another program");
  const std::string command = (case_ / "bin" / "update_probe").string() + " " + config().endpoints[0] + " " +
                              config().pubkey + " " + config().ca_file + " 3.1.0";
  EXPECT_EQ(capture(command), "running 3.0.1\n" + t::not_installed((case_ / "bin").string()) + "\n");
  EXPECT_EQ(names_in(case_ / "bin"), (std::set<std::string>{"VERSION", "other-tool", "update_probe"}));
  EXPECT_EQ(requests().find(".tar.gz"), std::string::npos) << requests();
}

TEST_F(ReleaseServer, SlowTransfersEndAtTheRequestTimeOut) {
  // Bytes keep coming, faster than the stall limit: only the limit for the whole request ends
  // them.
  publish("3.1.0", url("/slow/vantrel-3.1.0.tar.gz"));
  // `what` is both the label of the row and the word expected in the time-out message. `download`
  // tells whether the check itself is slow or succeeds and is followed by a slow download.
  struct Case {
    const char* what;
    std::string endpoint;
    bool download;
  };
  const Case cases[] = {
      {"release description", url("/slow/" + case_.filename().string() + "/vantrel/latest.json"), false},
      {"update", config().endpoints[0], true},
  };
  for (const auto& c : cases) {
    UpdaterConfig config = this->config();
    config.endpoints = {c.endpoint};
    config.request_timeout_s = 2;
    auto updater = Updater::build(config);
    ASSERT_TRUE(updater.ok()) << updater.error();
    const auto started = std::chrono::steady_clock::now();
    auto release = updater->check();
    std::string error = release.ok() ? "" : release.error();
    if (c.download) {
      // Two conditions: the check succeeded, and it found a newer release. Only then may
      // `**release` be taken.
      ASSERT_TRUE(release.ok() && *release) << c.what << ": " << error;
      auto archive = updater->download(**release, {}, {});
      error = archive.ok() ? "" : archive.error();
    }
    EXPECT_EQ(error, t::timed_out(c.what, 2));
    // Far above the 2 second limit to allow for a busy machine, yet low enough to catch a transfer
    // that is left to run on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.what;
  }
}

// Each row spoils one thing about an update to 3.1.0 and expects the matching error, an untouched
// installation and no leftovers.
TEST_F(ReleaseServer, RefusedReleasesInstallNothing) {
  struct Case {
    const char* name;
    // Gets the configuration by reference, so a row can also change a limit or the endpoint before
    // the install starts.
    std::function<void(ReleaseServer&, UpdaterConfig&)> publish;
    // Compared as a prefix, because the stalled download's message goes on with a detail that is
    // not fixed here.
    std::string expected;
    // Whether an archive may have been requested at all. It is true for the missing archive too,
    // since the request is logged even when the answer is 404.
    bool downloads;
  };
  const std::vector<Case> cases = {
      {"signature of another key",
       [](ReleaseServer& s, UpdaterConfig&) {
         s.publish("3.1.0", s.url(s.make_release("3.1.0", "version:3.1.0", "other")));
       },
       t::kBadSignature, true},
      {"signature of another archive",
       [](ReleaseServer& s, UpdaterConfig&) {
         const std::string archive = s.make_release("3.1.0", "version:3.1.0");
         s.make_release("3.1.1", "version:3.1.0");  // leaves the signature of 3.1.1's archive
         s.publish("3.1.0", s.url(archive));
       },
       t::kBadSignature, true},
      {"signed as another version",
       [](ReleaseServer& s, UpdaterConfig&) { s.publish("3.1.0", s.url(s.make_release("3.0.9", "version:3.0.9"))); },
       t::unsigned_version("3.1.0"), true},
      {"signed without a version",
       [](ReleaseServer& s, UpdaterConfig&) { s.publish("3.1.0", s.url(s.make_release("3.1.0", "timestamp:1"))); },
       t::unsigned_version("3.1.0"), true},
      {"missing archive",
       [](ReleaseServer& s, UpdaterConfig&) {
         s.make_release("3.1.0", "version:3.1.0");
         s.publish("3.1.0", s.url("/gone.tar.gz"));
       },
       t::server_status(404), true},
      {"stalled download",
       [](ReleaseServer& s, UpdaterConfig&) {
         s.make_release("3.1.0", "version:3.1.0");
         s.publish("3.1.0", s.url("/stall/vantrel-3.1.0.tar.gz"));
       },
       "Could not download the update: ", true},
      {"oversized archive",
       [](ReleaseServer& s, UpdaterConfig& c) {
         c.max_archive_bytes = 1024 * 1024;
         // The limit is 1 MiB and the archive holds 2 MiB of random data, so it stays above the
         // limit even when compressed.
         s.publish("3.1.0", s.url(s.make_release("3.1.0", "version:3.1.0", "release", 2 * 1024 * 1024)));
       },
       t::too_large("update", 1024 * 1024), true},
      {"http download address",
       [](ReleaseServer& s, UpdaterConfig&) {
         const std::string archive = s.make_release("3.1.0", "version:3.1.0");
         s.publish("3.1.0", "http://127.0.0.1:" + std::to_string(s.port_) + archive);
       },
       t::kNotHttps, false},
      {"missing release description",
       [](ReleaseServer& s, UpdaterConfig& c) { c.endpoints = {s.url("/nowhere/vantrel/latest.json")}; },
       t::server_status(404), false},
  };
  for (const auto& c : cases) {
    // Every row starts over with a new installation, no signature and an empty log; otherwise the
    // log check would see the downloads of earlier rows.
    SetUp();
    UpdaterConfig config = this->config();
    c.publish(*this, config);
    auto installed = install_update(config, "3.1.0", target());
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_TRUE(installed.error().starts_with(c.expected)) << c.name << ": " << installed.error();
    EXPECT_EQ(installed_version(), "3.0.1\n") << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
    EXPECT_EQ(requests().find(".tar.gz") != std::string::npos, c.downloads) << c.name << ": " << requests();
  }
}

// An install names the version the user was shown and goes ahead only if the server still offers
// exactly that one. With 3.2.0 published, the older "3.1.0", "3.2.0 " with a trailing space and
// "3.2.0-rc.1" are all turned down before any download.
TEST_F(ReleaseServer, ReleaseChangedSinceTheCheckIsNotDownloaded) {
  publish("3.1.0", url(make_release("3.1.0", "version:3.1.0")));
  auto found = check_update(config());
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_EQ(found->value_or(""), "3.1.0");
  publish("3.2.0", url(make_release("3.2.0", "version:3.2.0")));
  for (const char* shown : {"3.1.0", "3.2.0 ", "3.2.0-rc.1"}) {
    auto installed = install_update(config(), shown, target());
    EXPECT_EQ(installed.ok() ? "" : installed.error(), t::kCheckAgain) << shown;
  }
  publish("3.0.1", url("/none.tar.gz"));  // withdrawn
  auto installed = install_update(config(), "3.2.0", target());
  EXPECT_EQ(installed.ok() ? "" : installed.error(), t::kCheckAgain);
  EXPECT_EQ(requests().find(".tar.gz"), std::string::npos) << requests();
  EXPECT_EQ(installed_version(), "3.0.1\n");
}

// The first install hangs in its download until the stall limit of 2 seconds ends it; the second
// is tried in that time and must be refused at once. make_release is called only for the signature
// that publish embeds.
TEST_F(ReleaseServer, OneInstallAtATime) {
  make_release("3.1.0", "version:3.1.0");
  publish("3.1.0", url("/stall/vantrel-3.1.0.tar.gz"));
  // The thread's own result is a stalled download and is ignored. Waiting until the request is in
  // the log makes sure the first install is under way before the second begins.
  std::thread first([&] { (void)install_update(config(), "3.1.0", target()); });
  while (requests().find("/stall/") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto second = install_update(config(), "3.1.0", target());
  // Joined before the check, so the thread is finished with the fixture when the test ends.
  first.join();
  EXPECT_EQ(second.ok() ? "" : second.error(), t::kInstallRunning);
}

TEST(UpdaterConfiguration, AddressesAndKeysAreChecked) {
  const std::string key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDAwMDAwMDAwMDAwMDAwMDAKUldRQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB"
      "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUEK";
  struct Case {
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string error;  // empty: builds
  };
  // The scheme may be in capitals and a query may follow, but the path has to end in
  // /vantrel/latest.json and the host must not be empty. The key cut to 148 characters, a multiple
  // of four, is still well-formed base64, so unlike "not base64!" it has to be refused for its
  // content.
  const std::vector<Case> cases = {
      {{"https://updates.example.org/vantrel/latest.json"}, key, ""},
      {{"HTTPS://updates.example.org/vantrel/latest.json?channel=stable"}, key, ""},
      {{"http://updates.example.org/vantrel/latest.json"}, key, t::kNotHttps},
      {{"file:///vantrel/latest.json"}, key, t::kNotHttps},
      {{"https:///vantrel/latest.json"}, key, t::kNotHttps},
      {{"https://updates.example.org/latest.json"}, key, t::kBadEndpoint},
      {{"https://updates.example.org/vantrel/latest.json/x"}, key, t::kBadEndpoint},
      {{}, key, "The updater needs exactly one update address."},
      {{"https://updates.example.org/vantrel/latest.json"}, "not base64!", t::kBadPublicKey},
      {{"https://updates.example.org/vantrel/latest.json"}, key.substr(0, 148), t::kBadPublicKey},
  };
  for (const auto& c : cases) {
    UpdaterConfig config;
    config.endpoints = c.endpoints;
    config.pubkey = c.pubkey;
    config.current_version = "3.0.1";
    auto built = Updater::build(config);
    EXPECT_EQ(built.ok() ? "" : built.error(), c.error)
        << (c.endpoints.empty() ? "" : c.endpoints[0]) << " " << c.pubkey;
  }
}

TEST(Versions, OrderFollowsReleaseNumbering) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Number parts compare as numbers, so 3.0.10 is above 3.0.9 and rc.10 above rc.2. A pre-release
  // is below its release, a numeric label below a word, a longer label above its own beginning,
  // and build data does not count.
  const Case cases[] = {
      {"3.0.1", "3.0.1", 0},
      {"3.0.2", "3.0.1", 1},
      {"3.1.0", "3.0.9", 1},
      {"10.0.0", "9.9.9", 1},
      {"3.0.10", "3.0.9", 1},
      {"3.0.1-rc.1", "3.0.1", -1},
      {"3.0.1-rc.2", "3.0.1-rc.10", -1},
      {"3.0.1-rc.1", "3.0.1-rc", 1},
      {"3.0.1-1", "3.0.1-alpha", -1},
      {"3.0.1+build.5", "3.0.1", 0},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int order = compare_versions(*a, *b);
    // Reduces the result to its sign, so compare_versions may answer any positive or negative
    // number: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
  for (const char* bad :
       {"", "3", "3.0", "3.0.1.2", "v3.0.1", "03.0.1", "3.0.1-", "3.0.1-01", "3.0.1+", "3.0.-1", "3.0.1 "}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

// Tabs separate the fields, and `version:` counts only at the start of one, so neither
// `file:version:3.1.0` nor `myversion:3.1.0` matches. The value ends at a space, and no match
// gives an empty string.
TEST(SignedVersion, IsTheVersionFieldOfTheTrustedComment) {
  EXPECT_EQ(signed_version("timestamp:1700000000\tfile:vantrel.tar.gz\tversion:3.1.0"), "3.1.0");
  EXPECT_EQ(signed_version("version:3.1.0 hashed"), "3.1.0");
  EXPECT_EQ(signed_version("timestamp:1\tfile:version:3.1.0"), "");
  EXPECT_EQ(signed_version("myversion:3.1.0"), "");
}

}  // namespace
}  // namespace vantrel::updates
