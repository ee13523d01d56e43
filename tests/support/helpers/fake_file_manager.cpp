// Stands in for the desktop's file manager on the session bus: owns
// org.freedesktop.FileManager1 and writes one line per ShowItems call (the URIs, separated by
// spaces) to the file named on the command line. Prints "ready" once the name is owned.
//   vantrel-fake-file-manager LOG
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
  </interface>
</node>)";

std::string log_path;
GDBusNodeInfo* node = nullptr;

void on_call(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer) {
  GVariantIter* iter = nullptr;
  const gchar* startup = nullptr;
  g_variant_get(params, "(as&s)", &iter, &startup);
  std::string line = method;
  const gchar* uri = nullptr;
  while (g_variant_iter_loop(iter, "&s", &uri)) line += std::string(" ") + uri;
  g_variant_iter_free(iter);
  // The answer is on the bus before the line is in the log: a caller that stops this program once
  // it reads the line has had its answer, instead of an error for a call the owner left unanswered.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  if (FILE* f = std::fopen(log_path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};

void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

void on_lost(GDBusConnection*, const gchar*, gpointer loop) {
  std::fprintf(stderr, "could not own org.freedesktop.FileManager1\n");
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
    return 2;
  }
  log_path = argv[1];
  node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_REPLACE, on_bus, on_name,
                 on_lost, loop, nullptr);
  g_main_loop_run(loop);
  return 1;
}
