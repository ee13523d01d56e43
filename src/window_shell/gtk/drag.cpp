// Files dragged onto the web view from outside: the shell takes the drop before WebKit does,
// so the page never navigates to a dropped file, and reports each phase to the handlers.
// Drags that start inside the page (its own reordering) stay WebKit's.
#include "window_shell/gtk/gtk_shell.h"

namespace vantrel::gtk {

namespace {

bool is_outside_file_drag(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) == widget) return false;
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  }
  return false;
}

void deliver(GtkShell& shell, WebKitWebView* view, DragEvent event) {
  if (GtkWebView* wv = shell.find_view(view)) shell.core().webview_event(shell, *wv, event);
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!is_outside_file_drag(widget, context)) return FALSE;
  auto& shell = *static_cast<GtkShell*>(data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  DragState& state = shell.drag_state(view);
  if (state.leave_source) {
    g_source_remove(state.leave_source);
    state.leave_source = 0;
  }
  DragEvent event;
  event.phase = state.inside ? DragEvent::Phase::Over : DragEvent::Phase::Enter;
  event.x = state.x = x;
  event.y = state.y = y;
  state.inside = true;
  state.dropped = false;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  g_signal_stop_emission_by_name(widget, "drag-motion");
  deliver(shell, view, std::move(event));
  return TRUE;
}

struct LeaveLater {
  GtkShell* shell;
  WebKitWebView* view;
};

gboolean leave_now(gpointer data) {
  auto* later = static_cast<LeaveLater*>(data);
  DragState& state = later->shell->drag_state(later->view);
  state.leave_source = 0;
  if (state.inside && !state.dropped) {
    state.inside = false;
    DragEvent event;
    event.phase = DragEvent::Phase::Leave;
    deliver(*later->shell, later->view, std::move(event));
  }
  return G_SOURCE_REMOVE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  DragState& state = shell.drag_state(view);
  if (!state.inside) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends "drag-leave" just before "drag-drop"; a leave only counts when no drop follows.
  if (!state.leave_source) {
    state.leave_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, leave_now, new LeaveLater{&shell, view},
                                         [](gpointer p) { delete static_cast<LeaveLater*>(p); });
  }
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!is_outside_file_drag(widget, context)) return FALSE;
  auto& shell = *static_cast<GtkShell*>(data);
  DragState& state = shell.drag_state(WEBKIT_WEB_VIEW(widget));
  state.drop_requested = true;
  state.x = x;
  state.y = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                           guint, guint time, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  DragState& state = shell.drag_state(view);
  // WebKit asks for drag data of its own drags too; only the data of our drop is ours.
  if (!state.drop_requested) return;
  state.drop_requested = false;
  state.dropped = true;
  state.inside = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  DragEvent event;
  event.phase = DragEvent::Phase::Drop;
  event.x = state.x;
  event.y = state.y;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u; ++u) {
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        event.paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  gtk_drag_finish(context, TRUE, FALSE, time);
  deliver(shell, view, std::move(event));
}

}  // namespace

void connect_drag_handlers(GtkShell& shell, WebKitWebView* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), &shell);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), &shell);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &shell);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), &shell);
}

}  // namespace vantrel::gtk
