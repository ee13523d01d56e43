#include "web_extension/byte_delivery.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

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

// ---- bytes the page writes into a file the shell created ------------------------------------

constexpr const char* kFill = "vantrel-fill";

// Byte arrays the page staged for a write, by its id for the request; held (protected from the
// collector) until the write or the page's own release. A new page drops the old page's.
std::unordered_map<std::string, JSCValue*>& staged() {
  static std::unordered_map<std::string, JSCValue*> held;
  return held;
}

void drop_staged(const std::string& id) {
  auto found = staged().find(id);
  if (found == staged().end()) return;
  g_object_unref(found->second);
  staged().erase(found);
}

void stage_bytes(const char* id, JSCValue* bytes, gpointer) {
  if (!id || !jsc_value_is_typed_array(bytes) || jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8) return;
  drop_staged(id);
  staged().emplace(id, JSC_VALUE(g_object_ref(bytes)));
}

void unstage_bytes(const char* id, gpointer) {
  if (id) drop_staged(id);
}

void reply(WebKitUserMessage* message, int error) {
  webkit_user_message_send_reply(message, webkit_user_message_new("vantrel-filled", g_variant_new("(i)", error)));
}

// Writes the staged bytes on the page's thread (the array's memory belongs to the page), then
// flushes on a thread of its own and replies with 0 or the error number.
void fill(WebKitUserMessage* message) {
  GUnixFDList* list = webkit_user_message_get_fd_list(message);
  int fd = list && g_unix_fd_list_get_length(list) == 1 ? g_unix_fd_list_get(list, 0, nullptr) : -1;
  const char* id = nullptr;
  guint64 size = 0;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (fd < 0 || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(st)"))) {
    if (fd >= 0) close(fd);
    return reply(message, EINVAL);
  }
  g_variant_get(parameters, "(&st)", &id, &size);
  auto found = staged().find(id);
  int error = EINVAL;
  if (found != staged().end()) {
    gsize length = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(found->second, &length));
    length = jsc_value_typed_array_get_size(found->second);
    if (length == size) {
      error = 0;
      std::size_t done = 0;
      while (done < length && error == 0) {
        const ssize_t n = write(fd, data + done, std::min<std::size_t>(length - done, 8u << 20));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
          error = errno;
        else if (n == 0)
          error = EIO;
        else
          done += static_cast<std::size_t>(n);
      }
    }
    drop_staged(id);
  }
  if (error != 0) {
    close(fd);
    return reply(message, error);
  }
  g_object_ref(message);
  std::thread([message, fd] {
    int flushed = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && flushed == 0) flushed = errno;
    struct Done {
      WebKitUserMessage* message;
      int error;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* done = static_cast<Done*>(data);
          reply(done->message, done->error);
          g_object_unref(done->message);
          delete done;
          return G_SOURCE_REMOVE;
        },
        new Done{message, flushed}, nullptr);
  }).detach();
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (std::strcmp(name, kMessage) == 0) {
    deliver(page, message);
    return TRUE;
  }
  if (std::strcmp(name, kFill) == 0) {
    fill(message);
    return TRUE;
  }
  return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

// Our own pages get the two staging functions; a new page drops what the old one staged.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  for (auto& [id, value] : staged()) g_object_unref(value);
  staged().clear();
  const char* uri = webkit_web_page_get_uri(page);
  if (!uri || std::string_view(uri).substr(0, kOrigin.size()) != kOrigin) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* stage = jsc_value_new_function(context, "__vantrelStageBytes", G_CALLBACK(stage_bytes), nullptr, nullptr,
                                           G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "__vantrelStageBytes", stage);
  JSCValue* unstage = jsc_value_new_function(context, "__vantrelUnstageBytes", G_CALLBACK(unstage_bytes), nullptr,
                                             nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
  jsc_context_set_value(context, "__vantrelUnstageBytes", unstage);
  g_object_unref(stage);
  g_object_unref(unstage);
  g_object_unref(context);
}

}  // namespace

void install_byte_delivery(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace vantrel::web_extension
