#pragma once
// The GTK 3 + WebKitGTK 4.1 backend: one object that is both the running App (what commands
// and handlers see) and the Application (the event loop and its windows).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "window_shell/channel.h"
#include "window_shell/shell.h"
#include "window_shell/shell_core.h"

namespace vantrel::gtk {

class GtkShell;

class GtkWebView final : public WebView {
 public:
  GtkWebView(WebKitWebView* view, std::string label, std::string window_label)
      : view_(view), label_(std::move(label)), window_label_(std::move(window_label)) {}
  std::string label() const override { return label_; }
  std::string window_label() const override { return window_label_; }
  Result<void> reload() override;
  WebKitWebView* view() const { return view_; }

 private:
  WebKitWebView* view_;
  std::string label_;
  std::string window_label_;
};

// A drag from outside the web view, as GTK reports its phases. What it offers is asked for at
// its first motion; only a drag that offers files is the shell's, any other stays WebKit's.
struct DragState {
  enum class Offer { Unknown, Asked, Files, NoFiles };
  GdkDragContext* context = nullptr;  // the drag this state describes (held)
  Offer offer = Offer::Unknown;
  std::vector<std::string> paths;
  guint32 asked_at = 0;  // time of the motion that asked
  bool inside = false;
  bool drop_requested = false;
  bool dropped = false;
  guint leave_source = 0;
  double x = 0, y = 0;
};

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkShell& shell) : shell_(shell) {}
  std::vector<std::string> pick_files(const std::string& title) override;
  std::optional<std::string> pick_folder(const std::string& title) override;

 private:
  std::vector<std::string> run_chooser(const std::string& title, GtkFileChooserAction action, bool multiple);
  GtkShell& shell_;
};

class GtkShell final : public App, public Application {
 public:
  GtkShell(Builder builder, std::shared_ptr<const ApplicationContext> context, ShellOptions options);

  Result<void> setup();

  // App
  Result<void> emit_to(const std::string& target_label, const std::string& event, const Json& payload) override;
  TaskPool& tasks() override { return pool_; }
  Dialogs& dialogs() override { return dialogs_; }
  void post_to_main(std::function<void()> job) override;
  void restart(const std::string& program) override;
  const ApplicationContext& context() const override { return core_.context(); }

  // Application
  [[noreturn]] void run(std::function<void(const std::string&)> on_setup_failure) override;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  GtkWindow* main_window() const { return main_window_; }
  ShellCore& core() { return core_; }

  // Signal glue (static trampolines live in the .cpp files).
  void asset_request(WebKitURISchemeRequest* request);
  void ipc_request(WebKitURISchemeRequest* request);
  void download_started(WebKitDownload* download);
  WebKitWebView* automation_web_view();
  GtkWebView* find_view(WebKitWebView* view);
  GtkWebView* find_view(const std::string& label);
  DragState& drag_state(WebKitWebView* view) { return drags_[view]; }
  std::string download_destination(const std::string& suggested);
  void finish_download(const std::string& path) { reserved_downloads_.erase(path); }

 protected:
  StateMap& states() override { return core_.states(); }

 private:
  Result<void> create_windows();
  Result<void> create_window(const WindowConfig& config);
  WebKitWebView* new_web_view();
  /** The one web context of every web view, made on first use. */
  WebKitWebContext* web_context();

  ShellCore core_;
  ShellOptions options_;
  TaskPool pool_;
  GtkDialogs dialogs_;
  std::thread::id main_thread_;
  std::unique_ptr<CommandChannel> channel_;
  WebKitWebContext* web_context_ = nullptr;
  GtkAccelGroup* accels_ = nullptr;
  GtkWindow* main_window_ = nullptr;
  bool windows_created_ = false;
  std::map<std::string, std::unique_ptr<GtkWebView>> views_;
  std::map<WebKitWebView*, DragState> drags_;
  std::set<std::string> reserved_downloads_;
  std::function<void(const std::string&)> on_setup_failure_;
};

// Answers one custom-scheme request on the main thread.
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body);

void connect_drag_handlers(GtkShell& shell, WebKitWebView* view);
GtkWidget* standard_menu_bar(GtkShell& shell, GtkWindow* window, GtkAccelGroup* accels);

}  // namespace vantrel::gtk
