// Files dragged onto the web view from outside: the shell takes the drop before WebKit does,
// so the page never navigates to a dropped file, and reports each phase to the handlers.
// Drags that start inside the page (its own reordering) stay WebKit's, and so do drags that
// offer no files (a dragged web link): what a drag offers is asked for at its first motion.
#include "window_shell/gtk/drop_paths.h"
#include "window_shell/gtk/gtk_shell.h"

namespace vantrel::gtk {

namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uri_list(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) == widget) return false;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
  }
  return false;
}

// The state of `context`; a new drag starts from nothing.
DragState& state_of(GtkShell& shell, WebKitWebView* view, GdkDragContext* context) {
  DragState& state = shell.drag_state(view);
  if (state.context != context) {
    if (state.context) g_object_unref(state.context);
    state.context = GDK_DRAG_CONTEXT(g_object_ref(context));
    state.offer = DragState::Offer::Unknown;
    state.paths.clear();
    state.drop_requested = false;
  }
  return state;
}

std::vector<std::string> paths_in(GtkSelectionData* selection) {
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
    g_strfreev(list);
  }
  return local_paths_of(uris);
}

void deliver(GtkShell& shell, WebKitWebView* view, DragEvent event) {
  if (GtkWebView* wv = shell.find_view(view)) shell.core().webview_event(shell, *wv, event);
}

// The pointer is over the view with a drag of files: enter or over.
void files_over(GtkShell& shell, WebKitWebView* view, DragState& state, GdkDragContext* context, guint time) {
  if (state.leave_source) {
    g_source_remove(state.leave_source);
    state.leave_source = 0;
  }
  DragEvent event;
  event.phase = state.inside ? DragEvent::Phase::Over : DragEvent::Phase::Enter;
  if (!state.inside) event.paths = state.paths;
  event.x = state.x;
  event.y = state.y;
  state.inside = true;
  state.dropped = false;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  deliver(shell, view, std::move(event));
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!offers_uri_list(widget, context)) return FALSE;
  auto& shell = *static_cast<GtkShell*>(data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  DragState& state = state_of(shell, view, context);
  if (state.offer == DragState::Offer::NoFiles) return FALSE;
  state.x = x;
  state.y = y;
  g_signal_stop_emission_by_name(widget, "drag-motion");
  if (state.offer == DragState::Offer::Files) {
    files_over(shell, view, state, context, time);
    return TRUE;
  }
  // Not known yet: refused until the uri-list has arrived (on_drag_data_received).
  if (state.offer == DragState::Offer::Unknown) {
    state.offer = DragState::Offer::Asked;
    gtk_drag_get_data(widget, context, uri_list(), time);
  }
  gdk_drag_status(context, GdkDragAction(0), time);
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
  if (state.context == context && state.offer == DragState::Offer::Asked) {
    state.offer = DragState::Offer::Unknown;  // an answer that comes later is not ours
    g_signal_stop_emission_by_name(widget, "drag-leave");
    return;
  }
  if (!state.inside) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends "drag-leave" just before "drag-drop"; a leave only counts when no drop follows.
  if (!state.leave_source) {
    state.leave_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, leave_now, new LeaveLater{&shell, view},
                                         [](gpointer p) { delete static_cast<LeaveLater*>(p); });
  }
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!offers_uri_list(widget, context)) return FALSE;
  auto& shell = *static_cast<GtkShell*>(data);
  DragState& state = shell.drag_state(WEBKIT_WEB_VIEW(widget));
  if (state.context != context || state.offer == DragState::Offer::NoFiles ||
      state.offer == DragState::Offer::Unknown) {
    return FALSE;
  }
  state.drop_requested = true;
  state.x = x;
  state.y = y;
  gtk_drag_get_data(widget, context, uri_list(), time);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  auto* view = WEBKIT_WEB_VIEW(widget);
  DragState& state = shell.drag_state(view);
  // WebKit asks for drag data of its own drags too; only the answers to our requests are ours.
  if (state.context != context) return;
  if (state.offer == DragState::Offer::Asked && !state.drop_requested) {
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    state.paths = paths_in(selection);
    if (state.paths.empty()) {
      // Nothing to add: the next motion, and the drop, go to WebKit.
      state.offer = DragState::Offer::NoFiles;
      gdk_drag_status(context, GdkDragAction(0), time);
      return;
    }
    state.offer = DragState::Offer::Files;
    files_over(shell, view, state, context, time);
    return;
  }
  if (!state.drop_requested) return;
  state.drop_requested = false;
  state.dropped = true;
  state.inside = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  DragEvent event;
  event.phase = DragEvent::Phase::Drop;
  event.x = state.x;
  event.y = state.y;
  event.paths = paths_in(selection);
  const bool files = !event.paths.empty();
  gtk_drag_finish(context, files ? TRUE : FALSE, FALSE, time);
  // A drop that turned out to hold no file is no drop of files: the drag just left.
  if (!files) event = DragEvent{DragEvent::Phase::Leave, {}, 0, 0};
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
