/*
 * Chains the updater's steps for the two commands: `latest` builds an updater and asks it for a
 * release, `check_update` passes on the version alone, and `install_update` repeats the check,
 * downloads the archive and hands it to `install_archive`. The first failing step ends the call
 * and its error is passed on unchanged. The one state kept between calls is the flag in
 * `install_update`.
 */
#include "updates/flow.h"

#include <atomic>

#include "updates/messages.h"

namespace vantrel::updates {

Result<Latest> latest(UpdaterConfig config) {
  config.request_timeout_s = 60;
  auto updater = Updater::build(std::move(config));
  if (!updater) return fail(updater.error());
  auto release = updater->check();
  if (!release) return fail(release.error());
  return Latest{std::move(*updater), std::move(*release)};
}

Result<std::optional<std::string>> check_update(const UpdaterConfig& config) {
  auto found = latest(config);
  if (!found) return fail(found.error());
  // Finding no newer release is a success with an empty value, not a failure.
  if (!found->release) return std::optional<std::string>();
  return std::optional<std::string>(found->release->version);
}

Result<std::filesystem::path> install_update(const UpdaterConfig& config, const std::string& version,
                                             const Result<Installation>& installation, const InstallOptions& options) {
  // Held from here until the process restarts; released only when the install fails.
  static std::atomic<bool> installing{false};
  // Sets the flag and reads its old value in one step, so of two simultaneous calls just one goes
  // on.
  if (installing.exchange(true)) return fail(text::kInstallRunning);
  auto installed = [&]() -> Result<std::filesystem::path> {
    // The earlier check is not kept: the release must still be the one the user was shown.
    auto found = latest(config);
    if (!found) return fail(found.error());
    if (!found->release || found->release->version != version) return fail(text::kCheckAgain);
    if (!installation) return fail(installation.error());
    auto archive = found->updater.download(
        *found->release, [](std::size_t, std::size_t) {}, [] {});
    if (!archive) return fail(archive.error());
    return install_archive(*archive, installation.value(), version, options);
  }();
  if (!installed) installing = false;
  return installed;
}

}  // namespace vantrel::updates
