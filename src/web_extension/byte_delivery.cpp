#include "web_extension/byte_delivery.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vantrel::web_extension {

namespace {

constexpr std::string_view kOrigin = "vantrel://localhost/";
constexpr const char* kMessage = "vantrel-bytes";

// Reads exactly `size` bytes from the start of the file; false when it ends early or fails.
bool read_whole(int fd, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Calls internals.receiveBytes(id, buffer, failure) in the page; answers false when the page
// has no internals (another page, or one that is being replaced).
bool hand_to_page(JSCContext* context, const char* id, JSCValue* buffer, const char* failure) {
  JSCValue* internals = jsc_context_evaluate(context, "window.__VANTREL_INTERNALS__", -1);
  const bool ready = jsc_value_is_object(internals) && jsc_value_object_has_property(internals, "receiveBytes");
  if (ready) {
    JSCValue* result = jsc_value_object_invoke_method(internals, "receiveBytes", G_TYPE_STRING, id, JSC_TYPE_VALUE,
                                                      buffer, G_TYPE_STRING, failure, G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  g_object_unref(internals);
  return ready;
}

void deliver(WebKitWebPage* page, WebKitUserMessage* message) {
  // Every descriptor of the message is ours to close, whatever happens next.
  GUnixFDList* list = webkit_user_message_get_fd_list(message);
  int fd = -1;
  if (list && g_unix_fd_list_get_length(list) == 1) fd = g_unix_fd_list_get(list, 0, nullptr);
  const char* id = nullptr;
  guint64 size = 0;
  const char* incomplete = nullptr;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const bool well_formed = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sts)"));
  if (well_formed) g_variant_get(parameters, "(&st&s)", &id, &size, &incomplete);

  const char* uri = webkit_web_page_get_uri(page);
  const bool ours = uri && std::string_view(uri).substr(0, kOrigin.size()) == kOrigin;
  if (fd >= 0 && well_formed && ours) {
    WebKitFrame* frame = webkit_web_page_get_main_frame(page);
    JSCContext* context = webkit_frame_get_js_context(frame);
    // The engine allocates the buffer; we only fill it.
    const std::string make = "new ArrayBuffer(" + std::to_string(size) + ")";
    JSCValue* buffer = jsc_context_evaluate(context, make.c_str(), -1);
    bool filled = false;
    if (buffer && jsc_value_is_array_buffer(buffer)) {
      gsize length = 0;
      auto* data = static_cast<std::uint8_t*>(jsc_value_array_buffer_get_data(buffer, &length));
      filled = length == size && (size == 0 || (data && read_whole(fd, data, size)));
    }
    if (filled) {
      hand_to_page(context, id, buffer, "");
    } else {
      JSCValue* none = jsc_value_new_null(context);
      hand_to_page(context, id, none, incomplete);
      g_object_unref(none);
    }
    if (buffer) g_object_unref(buffer);
    g_object_unref(context);
  }
  if (fd >= 0) close(fd);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kMessage) != 0) return FALSE;
  deliver(page, message);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

void install_byte_delivery(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}

}  // namespace vantrel::web_extension
