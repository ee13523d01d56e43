#pragma once
// A GInputStream over a BodyPipe, for a custom-scheme answer whose body is still being
// produced. It is pollable, so GIO's asynchronous reads on the main thread never wait and
// never take a thread: a read that finds nothing ready waits for the producer's wake-up.
// Dropping the stream (WebKit does when the page cancels the load) cancels the pipe.
#include <gio/gio.h>

#include <memory>

#include "window_shell/streamed_body.h"

namespace vantrel::gtk {

GInputStream* pipe_input_stream_new(std::shared_ptr<BodyPipe> pipe);

}  // namespace vantrel::gtk
