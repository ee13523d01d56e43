#pragma once
// Reading a command request's body from the stream WebKit hands over. Buffers are sized from
// what the stream really holds, never from a header alone: a request that declares more bytes
// than it carries is marked incomplete before anything is allocated for it.
#include <gio/gio.h>

#include "window_shell/channel.h"

namespace vantrel::gtk {

// Fills `r.body` (and `r.attachments` for a framed body) from `stream`, which may be null.
// `r.headers` must already hold the request's headers, names in lower case.
void read_request_body(GInputStream* stream, ChannelRequest& r);

}  // namespace vantrel::gtk
