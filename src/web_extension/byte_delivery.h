#pragma once
// Large answers of the shell reach the page without the custom scheme: the shell sends an open,
// already checked file descriptor in a user message ("vantrel-bytes"), and the extension reads it
// straight into an ArrayBuffer made by the page's own engine (handing the page memory of our
// own is refused by JavaScriptCore's gigacage), then gives it to the shell's page internals.
// WebKitGTK delivers custom-scheme answers to the web process a few kilobytes at a time: 100 MiB
// took about 2.3 s that way; read from the descriptor it takes a tenth of a second.
#include <webkit2/webkit-web-extension.h>

namespace vantrel::web_extension {

void install_byte_delivery(WebKitWebExtension* extension);

}  // namespace vantrel::web_extension
