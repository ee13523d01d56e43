#pragma once
// The native media engine as the desktop build has it: it answers whether native media is
// available (no) and refuses every other method.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "window_shell/result.h"

namespace vantrel {
class App;
}

namespace vantrel::native_media {

using Json = nlohmann::ordered_json;  // keeps keys in the order they were written

inline constexpr const char* kUnsupported = "Native mobile media is available only on iOS and Android";

// The plugin's object: one per application, created by the plugin's setup hook.
class NativeMedia {
 public:
  explicit NativeMedia(App* app) : app_(app) {}

  // Runs one method with its payload. The payload is accepted and dropped unread; the answer is
  // ready at once. "platform" answers {"available": false}; every other method fails.
  Result<Json> call(std::string_view method, const Json& payload) const;

 private:
  App* app_;  // the running application; kept for engines that need it
};

}  // namespace vantrel::native_media
