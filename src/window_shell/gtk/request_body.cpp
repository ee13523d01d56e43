#include "window_shell/gtk/request_body.h"

#include <algorithm>
#include <optional>

namespace vantrel::gtk {

namespace {

constexpr std::size_t kChunk = 4 * 1024 * 1024;

// The bytes left in the stream when it can tell without reading them (WebKit hands the body
// over as an in-memory, seekable stream).
std::optional<std::size_t> bytes_left(GInputStream* stream) {
  if (!G_IS_SEEKABLE(stream) || !g_seekable_can_seek(G_SEEKABLE(stream))) return std::nullopt;
  GSeekable* seekable = G_SEEKABLE(stream);
  const goffset here = g_seekable_tell(seekable);
  if (!g_seekable_seek(seekable, 0, G_SEEK_END, nullptr, nullptr)) return std::nullopt;
  const goffset end = g_seekable_tell(seekable);
  if (!g_seekable_seek(seekable, here, G_SEEK_SET, nullptr, nullptr) || end < here) return std::nullopt;
  return static_cast<std::size_t>(end - here);
}

// Exactly `size` bytes into `out`. When the stream is known to hold them the buffer is sized
// once; otherwise it grows with what arrives, so it never outgrows the bytes really delivered
// by more than it already holds.
template <typename Buffer>
bool read_exactly(GInputStream* stream, Buffer& out, std::size_t size, bool known_to_fit) {
  out.clear();
  std::size_t used = 0;
  while (used < size) {
    const std::size_t step = known_to_fit ? size : std::min(size - used, std::max(kChunk, used));
    out.resize(used + step);
    gsize got = 0;
    GError* error = nullptr;
    const gboolean ok = g_input_stream_read_all(stream, out.data() + used, step, &got, nullptr, &error);
    if (error) g_error_free(error);
    used += got;
    if (!ok || got < step) {
      out.resize(used);
      return false;
    }
  }
  return true;
}

// Everything the stream holds, in one buffer sized once when the stream can tell its length.
std::string read_all(GInputStream* stream, std::optional<std::size_t> left) {
  std::string out;
  if (left) {
    read_exactly(stream, out, *left, true);
    return out;
  }
  std::size_t used = 0;
  for (;;) {
    if (out.size() < used + kChunk) out.resize(std::max(used + kChunk, used * 2));
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream, out.data() + used, out.size() - used, nullptr, &error);
    if (n <= 0) {
      if (error) g_error_free(error);
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return out;
}

}  // namespace

void read_request_body(GInputStream* stream, ChannelRequest& r) {
  const auto layout = body_layout(r.headers);
  if (!stream) {
    r.body_incomplete = layout && layout->total() > 0;
    return;
  }
  const auto left = bytes_left(stream);
  if (!layout) {
    r.body = read_all(stream, left);
    return;
  }
  // A framed body: the JSON text, then each buffer straight into its own vector.
  if (left && *left < layout->total()) {
    r.body_incomplete = true;
    return;
  }
  const bool fits = left.has_value();
  if (!read_exactly(stream, r.body, layout->json_length, fits)) {
    r.body.clear();
    r.body_incomplete = true;
    return;
  }
  std::vector<std::vector<std::uint8_t>> attachments;
  attachments.reserve(layout->attachments.size());
  for (std::size_t length : layout->attachments) {
    std::vector<std::uint8_t> bytes;
    if (!read_exactly(stream, bytes, length, fits)) {
      r.body_incomplete = true;
      return;
    }
    attachments.push_back(std::move(bytes));
  }
  r.attachments = std::move(attachments);
}

}  // namespace vantrel::gtk
