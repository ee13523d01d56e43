// Downloads that the page starts: accepted, stored in the user's Downloads folder under the
// name the page gave, never over an existing file.
#include <cstdio>

#include "window_shell/download_names.h"
#include "window_shell/gtk/gtk_shell.h"

namespace vantrel::gtk {

namespace {

// Shared by the three signal handlers of one download; the path stays empty until a destination is
// chosen.
struct DownloadHook {
  GtkShell* shell;
  std::string path;
};

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* hook = static_cast<DownloadHook*>(data);
  hook->path = hook->shell->download_destination(suggested ? suggested : "");
  gchar* uri = g_filename_to_uri(hook->path.c_str(), nullptr, nullptr);
  // The path was only probed, so a file created there in the meantime makes the download fail
  // instead of being replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) {
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    // Without a URI there is nowhere to store the file. Cancelling raises "failed", which still
    // passes the path to finish_download.
    webkit_download_cancel(download);
  }
  // TRUE tells WebKit that the destination has been dealt with here.
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* hook = static_cast<DownloadHook*>(data);
  std::fprintf(stderr, "vantrel: download to %s failed: %s\n", hook->path.c_str(), error ? error->message : "");
  hook->shell->finish_download(hook->path);
}

// WebKit emits this after "failed" too, so after an error finish_download gets the same path
// twice.
void on_finished(WebKitDownload*, gpointer data) {
  auto* hook = static_cast<DownloadHook*>(data);
  hook->shell->finish_download(hook->path);
}

void free_hook(gpointer data, GClosure*) { delete static_cast<DownloadHook*>(data); }

}  // namespace

std::string GtkShell::download_destination(const std::string& suggested) {
  const gchar* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder = xdg && *xdg ? xdg : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  // With "report.pdf" on disk and "report (2).pdf" reserved by a running download, the next one
  // gets "report (3).pdf".
  const std::string path = unique_download_path(folder, safe_download_name(suggested), [this](const std::string& p) {
    return reserved_downloads_.count(p) > 0 || g_file_test(p.c_str(), G_FILE_TEST_EXISTS);
  });
  // Two downloads of the same name at once must not pick the same free path.
  reserved_downloads_.insert(path);
  return path;
}

void GtkShell::download_started(WebKitDownload* download) {
  auto* hook = new DownloadHook{this, {}};
  // Only this connection carries free_hook, so the hook is deleted once, when the handler goes
  // away with the download; the other two connections just borrow the pointer.
  g_signal_connect_data(download, "decide-destination", G_CALLBACK(on_decide_destination), hook, free_hook,
                        GConnectFlags(0));
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), hook);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), hook);
}

}  // namespace vantrel::gtk
