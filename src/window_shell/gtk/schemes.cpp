// The two custom schemes: `vantrel` serves the embedded interface files, `ipc` carries the
// page's command requests. Both answer on the main thread; the work happens elsewhere.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include <gio/gunixfdlist.h>

#include "window_shell/file_handoff.h"
#include "window_shell/gtk/gtk_shell.h"
#include "window_shell/gtk/pipe_stream.h"
#include "window_shell/gtk/request_body.h"
#include "window_shell/streamed_body.h"

namespace vantrel::gtk {

namespace {

void free_body(gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }

// Hands a duplicate of the file's descriptor to the web process of the page that sent the
// request ("vantrel-bytes": the page's id, the size, the sentence for a short read). The web
// process's extension reads it into the page and closes it; a message that cannot be sent
// closes it with the message.
void send_file_to_page(WebKitURISchemeRequest* request, const FileHandoff& file, const std::string& id) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view) return;
  GUnixFDList* fds = g_unix_fd_list_new();
  if (g_unix_fd_list_append(fds, file.fd, nullptr) < 0) {
    g_object_unref(fds);
    return;
  }
  GVariant* parameters = g_variant_new("(sts)", id.c_str(), static_cast<guint64>(file.size), file.incomplete.c_str());
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list("vantrel-bytes", parameters, fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
}

// Asks the page's web process to write the bytes it staged under `id` into the file and flush
// it ("vantrel-fill": the id and the length); `done` gets 0 or the error number of that write,
// on the main thread, exactly once.
void fill_file_from_page(WebKitURISchemeRequest* request, const FileHandoff& file, const std::string& id,
                         std::function<void(int)> done) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  GUnixFDList* fds = view ? g_unix_fd_list_new() : nullptr;
  if (!fds || g_unix_fd_list_append(fds, file.fd, nullptr) < 0) {
    if (fds) g_object_unref(fds);
    done(EIO);
    return;
  }
  GVariant* parameters = g_variant_new("(st)", id.c_str(), static_cast<guint64>(file.size));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list("vantrel-fill", parameters, fds);
  g_object_unref(fds);
  auto* held = new std::function<void(int)>(std::move(done));
  webkit_web_view_send_message_to_page(
      view, message, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(int)>> done(static_cast<std::function<void(int)>*>(data));
        int error = EIO;
        WebKitUserMessage* reply =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (reply) {
          GVariant* p = webkit_user_message_get_parameters(reply);
          if (p && g_variant_is_of_type(p, G_VARIANT_TYPE("(i)"))) g_variant_get(p, "(i)", &error);
          g_object_unref(reply);
        }
        (*done)(error);
      },
      held);
}

void collect_header(const char* name, const char* value, gpointer data) {
  auto* headers = static_cast<std::map<std::string, std::string>*>(data);
  std::string key = name;
  for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  (*headers)[key] = value;
}

// Holds the engine's request until it is answered or given up; always released on the main thread.
struct PendingRequest {
  PendingRequest(GtkShell& s, WebKitURISchemeRequest* r)
      : shell(s), request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
  ~PendingRequest() {
    WebKitURISchemeRequest* r = request;
    if (shell.on_main_thread()) {
      g_object_unref(r);
    } else {
      shell.post_to_main([r] { g_object_unref(r); });
    }
  }
  GtkShell& shell;
  WebKitURISchemeRequest* request;
};

// Answers with `body` as the stream WebKit reads, `length` bytes long (-1: not known).
void finish_with_stream(WebKitURISchemeRequest* request, int status,
                        const std::vector<std::pair<std::string, std::string>>& headers, GInputStream* body,
                        gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response, soup);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body) {
  auto* held = new std::vector<std::uint8_t>(std::move(body));
  const gsize size = held->size();
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), size, free_body, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_with_stream(request, status, headers, stream, static_cast<gint64>(size));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void GtkShell::asset_request(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingRequest>(*this, request);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  const AssetServer& serve = core_.context().serve_asset;
  pool_.spawn([this, pending, uri = std::move(uri), &serve] {
    auto answer = std::make_shared<HttpAnswer>();
    try {
      if (!serve) throw std::runtime_error("no embedded files");
      *answer = serve(uri);
    } catch (const std::exception& e) {
      // A failing answer must not take the task pool (and the program) down with it.
      const std::string text = std::string("asset not served: ") + e.what();
      *answer = HttpAnswer{500, {{"Content-Type", "text/plain"}}, {text.begin(), text.end()}};
    }
    if (!answer->rest) {
      post_to_main([pending, answer] {
        finish_scheme_request(pending->request, answer->status, answer->headers, std::move(answer->body));
      });
      return;
    }
    // The main thread hands over the start while this task goes on with the rest.
    auto pipe = BodyPipe::create(std::move(answer->body), std::move(answer->rest),
                                 [this](std::function<void()> job) { pool_.spawn(std::move(job)); });
    post_to_main([pending, answer, pipe] {
      GInputStream* stream = pipe_input_stream_new(pipe);
      finish_with_stream(pending->request, answer->status, answer->headers, stream, answer->body_length);
      g_object_unref(stream);
    });
    pipe->produce();
  });
}

void GtkShell::ipc_request(WebKitURISchemeRequest* request) {
  ChannelRequest r;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  r.method = method ? method : "GET";
  r.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(headers, collect_header, &r.headers);
  }
  if (r.method != "OPTIONS" && r.method != "GET" && r.method != "HEAD") {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    read_request_body(body, r);
    if (body) g_object_unref(body);
  }
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    if (GtkWebView* wv = find_view(view)) {
      r.webview_label = wv->label();
      r.window_label = wv->window_label();
    }
    if (const gchar* page = webkit_web_view_get_uri(view)) r.page_uri = page;
  }
  auto pending = std::make_shared<PendingRequest>(*this, request);
  channel_->handle(std::move(r), [this, pending](HttpAnswer answer) {
    auto held = std::make_shared<HttpAnswer>(std::move(answer));
    auto finish = [pending, held] {
      if (held->after_fill) {
        // The page's web process writes its staged bytes into the file; its reply decides the answer.
        fill_file_from_page(pending->request, *held->handoff, held->handoff_id, [pending, held](int error) {
          HttpAnswer done = std::exchange(held->after_fill, nullptr)(error);
          held->handoff.reset();
          finish_scheme_request(pending->request, done.status, done.headers, std::move(done.body));
        });
        return;
      }
      // A file answer reaches the page's web process before the answer that announces it.
      if (held->handoff) send_file_to_page(pending->request, *held->handoff, held->handoff_id);
      held->handoff.reset();  // our descriptor closes here, sent or not
      finish_scheme_request(pending->request, held->status, held->headers, std::move(held->body));
    };
    if (on_main_thread()) {
      finish();
    } else {
      post_to_main(finish);
    }
  });
}

}  // namespace vantrel::gtk
