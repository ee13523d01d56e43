// Native file dialogs, run on the main loop and answered to the task thread that waits.
#include <future>

#include "window_shell/gtk/gtk_shell.h"

namespace vantrel::gtk {

namespace {

// Carries one dialog's answer from the main loop to the waiting thread; run_chooser allocates it
// and on_response deletes it.
struct Chooser {
  std::promise<std::vector<std::string>> answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  std::vector<std::string> paths;
  // Any other response, such as cancelling, leaves the list empty, and the waiting thread gets
  // just that.
  if (response == GTK_RESPONSE_ACCEPT) {
    // The caller owns the list and its strings: the loop frees the strings, g_slist_free the
    // nodes.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      paths.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  // The future keeps the shared state alive, so the promise can be deleted right after its value
  // is set, even before the waiter wakes.
  chooser->answer.set_value(std::move(paths));
  delete chooser;
  g_object_unref(dialog);
}

}  // namespace

std::vector<std::string> GtkDialogs::run_chooser(const std::string& title, GtkFileChooserAction action, bool multiple) {
  // The dialog lives on the main loop; waiting for it there would stop the loop itself.
  if (shell_.on_main_thread()) return {};
  auto* chooser = new Chooser;
  // Taken before posting: once the job runs, on_response may delete the chooser at any time.
  auto result = chooser->answer.get_future();
  shell_.post_to_main([this, chooser, title, action, multiple] {
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Choose" : "_Open";
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), shell_.main_window(), action, accept, "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple ? TRUE : FALSE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), chooser);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return result.get();
}

std::vector<std::string> GtkDialogs::pick_files(const std::string& title) {
  return run_chooser(title, GTK_FILE_CHOOSER_ACTION_OPEN, true);
}

std::optional<std::string> GtkDialogs::pick_folder(const std::string& title) {
  auto chosen = run_chooser(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false);
  // Empty covers a cancelled dialog as well as a call from the main thread.
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

}  // namespace vantrel::gtk
