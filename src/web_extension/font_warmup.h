#pragma once

namespace vantrel::web_extension {

// Loads the font configuration (fontconfig's files and caches) on a thread of its own. The web
// engine needs it before it lays out the first page and otherwise loads it on the content
// process's main thread, in the way of the first paint; loaded here, it is ready by then.
void warm_font_configuration();

}  // namespace vantrel::web_extension
