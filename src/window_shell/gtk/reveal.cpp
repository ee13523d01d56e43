// Showing a file in the desktop's file manager: org.freedesktop.FileManager1.ShowItems on the
// session bus; when no file manager answers there, the containing folder opened by the
// desktop's default handler, else by xdg-open. Everything waits on the main loop, never in
// it: a slow or missing session bus used to hold the window still for seconds.
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "files/os_error.h"
#include "window_shell/file_manager.h"

extern char** environ;

namespace vantrel::gtk {

namespace {

constexpr const char* kBusName = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";
// A session bus answers a new connection within this.
constexpr guint kBusDeadlineMs = 2000;
// A file manager that is started for the call (bus activation) answers within this.
constexpr int kShowItemsTimeoutMs = 10000;

std::string uri_of(GFile* file) {
  char* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// Opens a folder URI with the desktop's default handler, else with xdg-open, started from an
// argument vector. Answers the last failure's text.
Result<void> open_folder(const std::string& folder_uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &error)) return {};
  g_clear_error(&error);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder_uri.c_str()), nullptr};
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) return fail(files::os_error_text(rc));
  // Not waited for; a small thread only collects its exit so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

// One reveal on its way; answered once, by whichever of its callbacks settles it first.
struct PendingShow {
  std::string file_uri;
  std::string folder_uri;
  std::function<void(Result<void>)> started;
  guint deadline = 0;  // while the bus is being reached
  bool settled = false;

  void settle(Result<void> outcome) {
    if (settled) return;
    settled = true;
    started(std::move(outcome));
  }
  void fall_back() { settle(open_folder(folder_uri)); }
};
using Held = std::shared_ptr<PendingShow>;

// A session bus that does not answer (a wedged daemon) opens the folder instead; a late
// connection is then only dropped. The connection attempt itself is left to finish: GIO keeps
// the outcome of its first attempt for the whole process.
gboolean on_bus_deadline(gpointer data) {
  Held& pending = *static_cast<Held*>(data);
  pending->deadline = 0;
  pending->fall_back();
  return G_SOURCE_REMOVE;
}

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Held> pending(static_cast<Held*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
    (*pending)->settle({});
    return;
  }
  // No file manager owns or can start the name (the bus answers at once), or it timed out.
  g_clear_error(&error);
  (*pending)->fall_back();
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Held> pending(static_cast<Held*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  g_clear_error(&error);
  if ((*pending)->deadline) {
    g_source_remove((*pending)->deadline);
    (*pending)->deadline = 0;
  }
  if ((*pending)->settled || !bus) {
    if (bus) g_object_unref(bus);
    (*pending)->fall_back();  // does nothing when the deadline has answered already
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", (*pending)->file_uri.c_str());
  g_dbus_connection_call(bus, kBusName, kObjectPath, kBusName, "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, on_show_items_done, pending.release());
  g_object_unref(bus);
}

class DesktopFileManager final : public FileManager {
 public:
  void show(const std::string& path, std::function<void(Result<void>)> started) override {
    GFile* file = g_file_new_for_path(path.c_str());
    GFile* parent = g_file_get_parent(file);
    auto pending = std::make_shared<PendingShow>();
    pending->file_uri = uri_of(file);
    pending->folder_uri = parent ? uri_of(parent) : pending->file_uri;
    pending->started = std::move(started);
    if (parent) g_object_unref(parent);
    g_object_unref(file);
    pending->deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, kBusDeadlineMs, on_bus_deadline, new Held(pending),
                                           [](gpointer p) { delete static_cast<Held*>(p); });
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Held(pending));
  }
};

}  // namespace

}  // namespace vantrel::gtk

namespace vantrel {

std::shared_ptr<FileManager> desktop_file_manager() { return std::make_shared<gtk::DesktopFileManager>(); }

}  // namespace vantrel
