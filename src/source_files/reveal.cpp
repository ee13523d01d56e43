/*
 * Shows a file in the desktop's file manager, trying several routes in turn. `reveal_path` checks
 * the file and hands it to `show`, which looks for a file manager service on the session bus and
 * sends it an asynchronous request. Without a service, or when that request later fails,
 * `open_folder` tries the default handler and then xdg-open on the containing folder. A success
 * from `show` thus means that showing was started, not that a window appeared.
 */
#include "source_files/reveal.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "source_files/messages.h"
#include "source_files/os_error.h"

extern char** environ;

namespace vantrel::files {

namespace {

constexpr const char* kBusName = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";

// Gives up one owned GObject reference at scope end. A copy would give up the same reference
// twice, so it stays a local.
template <class T>
struct GPtr {
  T* p = nullptr;
  ~GPtr() {
    if (p) g_object_unref(p);
  }
};

struct GErr {
  GError* e = nullptr;
  ~GErr() {
    if (e) g_error_free(e);
  }
};

std::string uri_of(GFile* file) {
  char* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// Answers whether the bus has, or can start, a file manager service.
bool file_manager_on_bus(GDBusConnection* bus) {
  // A failed or timed-out question yields null and counts as a no. One question waits at most 1000
  // ms, so the two can hold the caller for about two seconds.
  auto ask = [&](const char* method, GVariant* params) -> GVariant* {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, params, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  };
  if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", kBusName))) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (has) return true;
  }
  bool activatable = false;
  if (GVariant* names = ask("ListActivatableNames", nullptr)) {
    GVariantIter* iter = nullptr;
    const char* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    // `&s` borrows the string from `names`, so nothing is freed here and `names` must outlive the
    // loop.
    while (g_variant_iter_loop(iter, "&s", &name)) {
      if (g_strcmp0(name, kBusName) == 0) activatable = true;
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
  }
  return activatable;
}

// Opens a folder URI with the desktop's default handler, else with xdg-open, started from an
// argument vector. Answers the last failure's text.
Result<void> open_folder(const std::string& folder_uri) {
  {
    GErr error;
    if (g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &error.e)) return {};
  }
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder_uri.c_str()), nullptr};
  // posix_spawnp returns the error number itself instead of setting errno, so `rc` goes straight
  // into the text.
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) return fail(os_error_text(rc));
  // Not waited for; a small thread only collects its exit so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

// Allocated by `show` and deleted in the callback, because the request outlives the call that
// started it.
struct PendingShow {
  std::string folder_uri;
};

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingShow*>(data);
  GErr error;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error.e);
  if (reply) {
    g_variant_unref(reply);
  } else {
    (void)open_folder(pending->folder_uri);  // nobody is waiting for an answer any more
  }
  delete pending;
}

class DesktopFileManager final : public FileManager {
 public:
  Result<void> show(const std::string& path) override {
    GPtr<GFile> file{g_file_new_for_path(path.c_str())};
    GPtr<GFile> parent{g_file_get_parent(file.p)};
    std::string file_uri = uri_of(file.p);
    // A path without a parent, such as "/", falls back to its own URI.
    std::string folder_uri = parent.p ? uri_of(parent.p) : file_uri;

    GPtr<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (bus.p && file_manager_on_bus(bus.p)) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&uris, "s", file_uri.c_str());
      // The call takes over the floating parameters, which consume the builder. The callback is
      // delivered through this thread's main context, so that loop must run for the fallback to
      // happen and `PendingShow` to be freed.
      g_dbus_connection_call(bus.p, kBusName, kObjectPath, kBusName, "ShowItems",
                             g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
                             nullptr, on_show_items_done, new PendingShow{folder_uri});
      return {};
    }
    return open_folder(folder_uri);
  }
};

}  // namespace

std::shared_ptr<FileManager> desktop_file_manager() { return std::make_shared<DesktopFileManager>(); }

Result<void> reveal_path(FileOps& ops, FileManager& manager, const std::string& path) {
  struct stat info {};
  if (ops.stat(path, info) < 0 || !S_ISREG(info.st_mode)) return fail(source_messages::kNotFound);
  return manager.show(path);
}

}  // namespace vantrel::files
