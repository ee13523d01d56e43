// The standard application menu, adapted to GTK: a menu bar in the window with the usual
// accelerators. Editing keys stay the web view's own (it handles them in the page); their
// menu items show the keys and run the same editing commands. The web view binds no key to
// undo and redo, so Ctrl+Z and Ctrl+Shift+Z that the page leaves unhandled run them here.
#include "window_shell/gtk/gtk_shell.h"

namespace vantrel::gtk {

namespace {

// Shared by one window's menu items and its key handler; fullscreen records what the menu last
// asked for.
struct MenuContext {
  GtkShell* shell;
  GtkWindow* window;
  bool fullscreen = false;
};

// Climbs from the focused widget to the nearest enclosing web view, since focus may sit on a
// widget inside it. Null when nothing has focus or no web view encloses it.
WebKitWebView* focused_web_view(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w)) {
    if (WEBKIT_IS_WEB_VIEW(w)) return WEBKIT_WEB_VIEW(w);
  }
  return nullptr;
}

using Action = void (*)(MenuContext&);

// Action is a plain function pointer, so the menu lambdas cannot capture; the window's context
// travels beside it.
struct ItemData {
  MenuContext* menu;
  Action action;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  item->action(*item->menu);
}

GtkWidget* add_item(GtkWidget* menu, MenuContext* ctx, GtkAccelGroup* accels, const char* label, Action action,
                    guint key = 0, GdkModifierType mods = GdkModifierType(0), bool real_accelerator = true) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  // A GTK 3 window tries its accelerators before the focused widget gets the key. A real one for
  // Ctrl+C would take it from the page, so the editing items only show theirs.
  if (key) {
    if (real_accelerator) {
      gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
    } else {
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, mods);
    }
  }
  // The handler owns its ItemData: the closure's notify deletes it when the handler is
  // disconnected, as happens when the item is destroyed.
  g_signal_connect_data(
      item, "activate", G_CALLBACK(on_activate), new ItemData{ctx, action},
      [](gpointer p, GClosure*) { delete static_cast<ItemData*>(p); }, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

GtkWidget* add_menu(GtkWidget* bar, const char* label, GtkAccelGroup* accels) {
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(label);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accels);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return menu;
}

// Does nothing when focus is outside a web view.
void edit(MenuContext& m, const char* command) {
  if (WebKitWebView* view = focused_web_view(m.window)) webkit_web_view_execute_editing_command(view, command);
}

// Runs after the window's own handling, so only for a key the page did not take: the web view
// hands such keys back to the window once the page has seen them.
gboolean on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* m = static_cast<MenuContext*>(data);
  // The mask drops the lock keys. Shift and Caps Lock both change the keyval's case, so both cases
  // are accepted and the modifiers decide: with Caps Lock on, Ctrl+Z arrives as Z with only
  // Control left, and is undo.
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval != GDK_KEY_z && event->keyval != GDK_KEY_Z) return FALSE;
  if (mods == GDK_CONTROL_MASK)
    edit(*m, WEBKIT_EDITING_COMMAND_UNDO);
  else if (mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK))
    edit(*m, WEBKIT_EDITING_COMMAND_REDO);
  else
    return FALSE;
  // Claimed even when no web view has focus, in which case edit did nothing.
  return TRUE;
}

void about(MenuContext& m) {
  const auto& id = m.shell->core().context().identity;
  gtk_show_about_dialog(m.window, "program-name", id.product_name.c_str(), "version", id.version.c_str(), "comments",
                        "Converts video, audio and image files on this computer.", nullptr);
}

constexpr auto ctrl = GDK_CONTROL_MASK;
// Combining two enum values with | gives an int in C++, hence the cast.
const auto ctrl_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

}  // namespace

// The real accelerators work only because the caller has added accels to this window. The returned
// bar is in no container yet; the caller packs it.
GtkWidget* standard_menu_bar(GtkShell& shell, GtkWindow* window, GtkAccelGroup* accels) {
  // Tied to the window's lifetime below, because the items and the key handler keep raw pointers
  // to it.
  auto* ctx = new MenuContext{&shell, window};
  g_object_set_data_full(G_OBJECT(window), "vantrel-menu", ctx,
                         [](gpointer p) { delete static_cast<MenuContext*>(p); });
  g_signal_connect_after(window, "key-press-event", G_CALLBACK(on_unhandled_key), ctx);
  const std::string product = shell.core().context().identity.product_name;
  const std::string about_label = "_About " + product;
  GtkWidget* bar = gtk_menu_bar_new();

  GtkWidget* app = add_menu(bar, ("_" + product).c_str(), accels);
  add_item(app, ctx, accels, about_label.c_str(), about);
  add_separator(app);
  // Leaves the main loop, and run then exits without destroying the windows.
  add_item(
      app, ctx, accels, "_Quit", [](MenuContext&) { gtk_main_quit(); }, GDK_KEY_q, ctrl);

  GtkWidget* file = add_menu(bar, "_File", accels);
  // Destroying the window may free the context behind m, so nothing may use m after the call. The
  // window's destroy handler quits the loop.
  add_item(
      file, ctx, accels, "_Close Window", [](MenuContext& m) { gtk_widget_destroy(GTK_WIDGET(m.window)); }, GDK_KEY_w,
      ctrl);

  GtkWidget* edit_menu = add_menu(bar, "_Edit", accels);
  add_item(
      edit_menu, ctx, accels, "_Undo", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_UNDO); }, GDK_KEY_z, ctrl,
      false);
  add_item(
      edit_menu, ctx, accels, "_Redo", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_REDO); }, GDK_KEY_z,
      ctrl_shift, false);
  add_separator(edit_menu);
  add_item(
      edit_menu, ctx, accels, "Cu_t", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_CUT); }, GDK_KEY_x, ctrl,
      false);
  add_item(
      edit_menu, ctx, accels, "_Copy", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_COPY); }, GDK_KEY_c, ctrl,
      false);
  add_item(
      edit_menu, ctx, accels, "_Paste", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_PASTE); }, GDK_KEY_v, ctrl,
      false);
  add_item(
      edit_menu, ctx, accels, "Select _All", [](MenuContext& m) { edit(m, WEBKIT_EDITING_COMMAND_SELECT_ALL); },
      GDK_KEY_a, ctrl, false);

  GtkWidget* view = add_menu(bar, "_View", accels);
  add_item(
      view, ctx, accels, "Toggle _Full Screen",
      [](MenuContext& m) {
        // Flipped before use: the first activation turns false into true and enters full screen,
        // the second leaves it.
        m.fullscreen = !m.fullscreen;
        if (m.fullscreen)
          gtk_window_fullscreen(m.window);
        else
          gtk_window_unfullscreen(m.window);
      },
      GDK_KEY_F11);

  GtkWidget* win = add_menu(bar, "_Window", accels);
  add_item(
      win, ctx, accels, "_Minimize", [](MenuContext& m) { gtk_window_iconify(m.window); }, GDK_KEY_m, ctrl);
  // Asks the window for its current state, so the item also follows a maximise done through the
  // title bar.
  add_item(win, ctx, accels, "_Zoom", [](MenuContext& m) {
    if (gtk_window_is_maximized(m.window))
      gtk_window_unmaximize(m.window);
    else
      gtk_window_maximize(m.window);
  });
  add_separator(win);
  add_item(win, ctx, accels, "_Close Window", [](MenuContext& m) { gtk_widget_destroy(GTK_WIDGET(m.window)); });

  GtkWidget* help = add_menu(bar, "_Help", accels);
  add_item(help, ctx, accels, about_label.c_str(), about);
  return bar;
}

}  // namespace vantrel::gtk
