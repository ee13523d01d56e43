/*
 * Turns window-shell commands into calls on the media engine. handle looks up the method, then
 * moves the request into a pool task, which reads `payload`, calls the engine and answers. The
 * task shares ownership of the engine, so the engine outlives any call still running.
 */
#include "native_media_plugin.h"

#include <array>
#include <utility>

#include "native_media.h"
#include "window_shell/app.h"

namespace vantrel::native_media {

namespace {

// Command name on the left, engine method on the right. The size is fixed at 12: an extra row
// fails to compile, while a missing one leaves an empty pair that would match an empty command
// name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kCommands{{
    {"get_platform", "platform"},
    {"pick_media", "pickMedia"},
    {"load_fixture", "loadFixture"},
    {"thumbnail", "thumbnail"},
    {"read_media", "readMedia"},
    {"export_clip", "exportClip"},
    {"cancel_export", "cancelExport"},
    {"release_export", "releaseExport"},
    {"store_export", "storeExport"},
    {"preview_media", "previewMedia"},
    {"share_export", "shareExport"},
    {"save_to_photos", "saveToPhotos"},
}};

class NativeMediaPlugin final : public Plugin {
 public:
  std::string name() const override { return kPluginName; }

  // Setup hook: the one engine object, living as long as the plugin (and so the application).
  Result<void> initialize(App& app) override {
    media_ = std::make_shared<NativeMedia>(&app);
    return {};
  }

  bool handle(const std::string& command, CommandRequest& request, App& app) override {
    auto method = method_of(command);
    // Returns before the request is moved, so the caller still holds it intact.
    if (!method) return false;
    // Covers a command that arrives when initialize has not run.
    if (!media_) media_ = std::make_shared<NativeMedia>(&app);
    // One task per call on the async pool; the task owns the request and answers through it.
    app.tasks().spawn([media = media_, method = *method, command, request = std::move(request)]() {
      // A payload that cannot be read is answered as a failure without calling the engine.
      auto payload = request.args.value(command, "payload");
      if (!payload) {
        request.answer(Answer::failure(payload.error()));
        return;
      }
      auto result = media->call(method, payload.value());
      request.answer(result ? Answer::json(std::move(result.value())) : Answer::failure(result.error()));
    });
    return true;
  }

 private:
  std::shared_ptr<NativeMedia> media_;
};

}  // namespace

std::optional<std::string_view> method_of(std::string_view command) {
  for (const auto& [name, method] : kCommands) {
    if (name == command) return method;
  }
  return std::nullopt;
}

std::unique_ptr<Plugin> make_plugin() { return std::make_unique<NativeMediaPlugin>(); }

}  // namespace vantrel::native_media
