#include "web_extension/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

namespace vantrel::web_extension {

void warm_font_configuration() {
  try {
    // FcInit is safe from any thread; the configuration it loads becomes the process's current one.
    std::thread([] { FcInit(); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the web engine loads the configuration itself, as it would anyway.
  }
}

}  // namespace vantrel::web_extension
