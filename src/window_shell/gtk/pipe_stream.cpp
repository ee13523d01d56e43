/*
 * Adapts a BodyPipe to GIO's C object model, so that a consumer reads it like any other
 * GInputStream. The blocking and the nonblocking read both pass the pipe's result through one
 * translation into GIO's return values. A reader told that it would block takes a source and reads
 * again once that fires. Closing or finalizing the stream cancels the pipe.
 */
#include "window_shell/gtk/pipe_stream.h"

#include <new>

namespace {

// The parent instance must stay the first member, because GObject casts the same pointer between
// both types.
struct PipeStream {
  GInputStream parent;
  std::shared_ptr<vantrel::BodyPipe> pipe;
};

struct PipeStreamClass {
  GInputStreamClass parent_class;
};

void pipe_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(PipeStream, pipe_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, pipe_stream_pollable_init))

PipeStream* self_of(gpointer stream) { return reinterpret_cast<PipeStream*>(stream); }

// GIO takes 0 as the end of the stream, so Pending has to be an error: returned as 0, it would cut
// the body short. Data with 512 bytes returns 512.
gssize answer(vantrel::BodyPipe::Read r, GError** error) {
  switch (r.status) {
    case vantrel::BodyPipe::Status::Data: return static_cast<gssize>(r.bytes);
    case vantrel::BodyPipe::Status::End: return 0;
    case vantrel::BodyPipe::Status::Pending:
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "the body is still being produced");
      return -1;
    case vantrel::BodyPipe::Status::Failed: break;
  }
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the body could not be produced");
  return -1;
}

std::span<std::uint8_t> span_of(void* buffer, gsize count) { return {static_cast<std::uint8_t*>(buffer), count}; }

gssize pipe_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  return answer(self_of(stream)->pipe->read_waiting(span_of(buffer, count)), error);
}

gboolean pipe_stream_close(GInputStream* stream, GCancellable*, GError**) {
  self_of(stream)->pipe->cancel();
  return TRUE;
}

void pipe_stream_finalize(GObject* object) {
  auto* self = self_of(object);
  self->pipe->cancel();
  // GObject frees the instance as raw memory and runs no C++ destructor, so the pointer's share is
  // released by hand, before the parent's finalize.
  self->pipe.~shared_ptr();
  G_OBJECT_CLASS(pipe_stream_parent_class)->finalize(object);
}

// Constructs the pointer in place, so that the later assignment meets a live object.
void pipe_stream_init(PipeStream* self) { new (&self->pipe) std::shared_ptr<vantrel::BodyPipe>(); }

void pipe_stream_class_init(PipeStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = pipe_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = pipe_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = pipe_stream_close;
}

gboolean pipe_stream_is_readable(GPollableInputStream* stream) { return self_of(stream)->pipe->readable(); }

gssize pipe_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  return answer(self_of(stream)->pipe->read(span_of(buffer, count)), error);
}

// Ready once the pipe has something to read. The producer wakes it from its own thread by
// cancelling a private GCancellable, which GLib makes safe across threads.
GSource* pipe_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  GCancellable* ready = g_cancellable_new();
  GSource* wait = g_cancellable_source_new(ready);
  std::shared_ptr<GCancellable> held(ready, g_object_unref);
  // The callback shares ownership of the cancellable, which therefore outlives this call. A
  // wake-up before the source is attached is kept, since a GCancellable stays cancelled.
  self_of(stream)->pipe->on_readable([held] { g_cancellable_cancel(held.get()); });
  GSource* source = g_pollable_source_new_full(stream, wait, cancellable);
  g_source_unref(wait);
  return source;
}

void pipe_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->is_readable = pipe_stream_is_readable;
  iface->read_nonblocking = pipe_stream_read_nonblocking;
  iface->create_source = pipe_stream_create_source;
}

}  // namespace

namespace vantrel::gtk {

// The pipe is set right after construction, before any reader can see the stream. The caller owns
// the returned reference.
GInputStream* pipe_input_stream_new(std::shared_ptr<BodyPipe> pipe) {
  auto* stream = static_cast<PipeStream*>(g_object_new(pipe_stream_get_type(), nullptr));
  stream->pipe = std::move(pipe);
  return G_INPUT_STREAM(stream);
}

}  // namespace vantrel::gtk
