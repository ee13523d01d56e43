#pragma once
// Large answers of the shell reach the page without the custom scheme: the shell sends an open,
// already checked file descriptor in a user message ("vantrel-bytes"), and the extension reads it
// straight into an ArrayBuffer made by the page's own engine (handing the page memory of our
// own is refused by JavaScriptCore's gigacage), then gives it to the shell's page internals.
// WebKitGTK delivers custom-scheme answers to the web process a few kilobytes at a time: 100 MiB
// took about 2.3 s that way; read from the descriptor it takes a tenth of a second.
// The other way, a page stages the byte array of a large write (__vantrelStageBytes) and the
// shell sends the descriptor of the file it created ("vantrel-fill"); the extension writes and
// flushes it and replies with 0 or the error number.
#include <webkit2/webkit-web-extension.h>

namespace vantrel::web_extension {

void install_byte_delivery(WebKitWebExtension* extension);

}  // namespace vantrel::web_extension
