// A small window whose button drags the files named on the command line as a uri-list, as a
// file manager would. Used by the real-window tests:
//   vantrel-drag-source --at X,Y FILE...
// It prints "ready" once the window is shown and "drag-end" after each drag.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> list;
  for (auto& u : uris) list.push_back(const_cast<gchar*>(u.c_str()));
  list.push_back(nullptr);
  gtk_selection_data_set_uris(data, list.data());
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("drag-end\n");
  std::fflush(stdout);
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int x = 0, y = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      std::sscanf(argv[++i], "%d,%d", &x, &y);
      continue;
    }
    GFile* file = g_file_new_for_commandline_arg(argv[i]);
    char* uri = g_file_get_uri(file);
    uris.emplace_back(uri);
    g_free(uri);
    g_object_unref(file);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Vantrel drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 80);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), x, y);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);

  GtkWidget* button = gtk_button_new_with_label("Drag these files");
  GtkTargetEntry target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
  g_signal_connect(button, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  gtk_container_add(GTK_CONTAINER(window), button);

  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
