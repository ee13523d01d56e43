#include "window_shell/gtk/gtk_shell.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vantrel::gtk {

namespace {

// Heap-held job for the main loop.
gboolean run_posted(gpointer data) {
  auto* job = static_cast<std::function<void()>*>(data);
  (*job)();
  return G_SOURCE_REMOVE;
}
void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void on_initialize_web_extensions(WebKitWebContext* context, gpointer data) {
  const auto* dir = static_cast<const std::string*>(data);
  if (!dir->empty()) webkit_web_context_set_web_extensions_directory(context, dir->c_str());
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkShell*>(self)->asset_request(request);
}
void on_ipc_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkShell*>(self)->ipc_request(request);
}
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  static_cast<GtkShell*>(self)->download_started(download);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<GtkShell*>(self)->automation_web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const auto& id = shell->core().context().identity;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, id.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that do not parse keep their zero: "1.4.2-beta" gives 1, 4, 2 and "1.4" gives 1, 4, 0.
  std::sscanf(id.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (auto* wv = shell->find_view(view)) shell->core().content_process_terminated(*shell, *wv);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  // Only the commit marks the change of page. At the start event the old page is still live, and
  // by the finish event the new page may already have registered listeners that would be lost.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* shell = static_cast<GtkShell*>(self);
  // The page that registered listeners is gone; its successor registers its own.
  if (auto* wv = shell->find_view(view)) shell->core().listeners().forget_webview(wv->label());
}

// Connected to each window, so with two windows open closing either one ends gtk_main and, through
// run, the process.
void on_window_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

}  // namespace

Result<void> GtkWebView::reload() {
  webkit_web_view_reload(view_);
  return {};
}

GtkShell::GtkShell(Builder builder, std::shared_ptr<const ApplicationContext> context, ShellOptions options)
    : core_(std::move(builder), std::move(context)),
      options_(std::move(options)),
      pool_(std::max(4u, std::thread::hardware_concurrency()), 8),
      dialogs_(*this),
      main_thread_(std::this_thread::get_id()) {}

Result<void> GtkShell::setup() {
  const auto& ctx = core_.context();
  channel_ = std::make_unique<CommandChannel>(generate_channel_key(), ctx.origin(),
                                              ctx.windows.empty() ? "main" : ctx.windows.front().label,
                                              [this](CommandRequest r) { core_.route(*this, std::move(r)); });

  // Started for automation, the driver's session may arrive before any window exists, so the
  // web context that allows it is made now; otherwise it is made with the first web view.
  if (options_.automation) web_context();

  accels_ = gtk_accel_group_new();
  return core_.initialize_plugins(*this);
}

WebKitWebContext* GtkShell::web_context() {
  if (web_context_) return web_context_;
  const auto& ctx = core_.context();
  web_context_ = webkit_web_context_new();
  g_signal_connect(web_context_, "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions),
                   &options_.web_extension_dir);
  webkit_web_context_register_uri_scheme(web_context_, ctx.asset_scheme.c_str(), on_asset_request, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, "ipc", on_ipc_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, ctx.asset_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
  g_signal_connect(web_context_, "download-started", G_CALLBACK(on_download_started), this);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return web_context_;
}

void GtkShell::post_to_main(std::function<void()> job) {
  // GLib allows this call from any thread, and the job moves to the heap because it outlives the
  // caller. Default priority puts it level with ordinary events instead of behind them as idle
  // work.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(job)), free_posted);
}

Result<void> GtkShell::emit_to(const std::string& target_label, const std::string& event, const Json& payload) {
  if (!on_main_thread()) {
    // The lambda copies its arguments, since the caller's references may be gone when it runs. The
    // caller gets success before anything is delivered.
    post_to_main([this, target_label, event, payload] { (void)emit_to(target_label, event, payload); });
    return {};
  }
  for (const auto& listener : core_.listeners().matching(target_label, event)) {
    GtkWebView* view = find_view(listener.webview_label);
    if (!view) continue;
    const std::string script = event_delivery_script(listener, payload);
    webkit_web_view_evaluate_javascript(view->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  return {};
}

void GtkShell::restart(const std::string& program) {
  // The program's own name as it was typed may be a bare name looked up in PATH, or relative
  // to a folder that has changed since: the new process gets the absolute path instead.
  std::vector<std::string> args = options_.argv;
  if (args.empty()) args.emplace_back();
  args[0] = program;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    std::fprintf(stderr, "vantrel: could not start the program again: %s\n", error->message);
    g_error_free(error);
  }
  std::fflush(nullptr);
  _exit(0);
}

GtkWebView* GtkShell::find_view(WebKitWebView* view) {
  for (auto& [label, wv] : views_) {
    if (wv->view() == view) return wv.get();
  }
  return nullptr;
}

GtkWebView* GtkShell::find_view(const std::string& label) {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : it->second.get();
}

WebKitWebView* GtkShell::automation_web_view() {
  if (!windows_created_) {
    // The session can ask before the job queued by run has had its turn. create_windows sets
    // windows_created_, so that job then does nothing.
    auto r = create_windows();
    if (!r.ok() && on_setup_failure_) on_setup_failure_(r.error());
  }
  // The map sorts by label, so without "main" the first label in that order is chosen: of "tools"
  // and "about" it is "about", whichever was made first. Null means there is no view.
  auto* main = views_.empty() ? nullptr : views_.begin()->second.get();
  if (auto* m = find_view(std::string("main"))) main = m;
  return main ? main->view() : nullptr;
}

WebKitWebView* GtkShell::new_web_view() {
  const auto& ctx = core_.context();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!options_.page_script.empty()) {
    // The internals first: the plugins' scripts call the channel through them.
    std::vector<std::string> sources{with_channel_key(options_.page_script, channel_->key())};
    for (auto& extra : core_.plugin_page_scripts()) sources.push_back(std::move(extra));
    const std::string allowed = ctx.origin() + "/*";
    const gchar* allow_list[] = {allowed.c_str(), nullptr};
    for (const auto& source : sources) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
  }
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager", content,
                                   "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  // WebKitGTK 2.50 now and then kills its web process while the preview redraws canvases with
  // video frames every animation frame: a bounds trap (SIGILL) in one priority queue of its Skia
  // GPU code, hit on the compositor thread or on the main thread under the accelerated canvas
  // backend, and the page reloads with the user's work gone. The page's 2D canvases are drawn in
  // memory instead, where the engine reads most of them back anyway.
  webkit_settings_set_enable_2d_canvas_acceleration(webkit_web_view_get_settings(view), FALSE);
  return view;
}

Result<void> GtkShell::create_windows() {
  windows_created_ = true;
  for (const auto& config : core_.context().windows) {
    auto r = create_window(config);
    if (!r.ok()) return r;
  }
  if (options_.windows_ready) options_.windows_ready();
  return {};
}

Result<void> GtkShell::create_window(const WindowConfig& config) {
  if (options_.before_window) {
    auto r = options_.before_window();
    if (!r.ok()) return r;
  }
  const auto& ctx = core_.context();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return fail("the window `" + config.label + "` could not be created");
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  gtk_window_set_role(GTK_WINDOW(window), config.label.c_str());
  gtk_window_add_accel_group(GTK_WINDOW(window), accels_);
  if (config.label == "main" || !main_window_) main_window_ = GTK_WINDOW(window);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), standard_menu_bar(*this, GTK_WINDOW(window), accels_), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // The window goes up before its web view (and, outside automation, the first web context) is
  // made: making and realising them held the map back by about 70 ms in WebKitGTK 2.50 (start
  // to window mapped 133-147 ms before, 75 ms after). The page cannot paint before its web
  // process has started, and that start moves only by this show and flush.
  gtk_widget_show_all(window);
  gdk_display_flush(gtk_widget_get_display(window));

  WebKitWebView* view = new_web_view();
  views_[config.label] = std::make_unique<GtkWebView>(view, config.label, config.label);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view));

  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  connect_drag_handlers(*this, view);
  // Closing the window ends the program: nothing keeps it running without one.
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), this);

  // "index.html" is the start page, which the asset scheme answers at its root.
  std::string address = ctx.origin() + "/";
  if (!config.url.empty() && config.url != "index.html") address += config.url;
  webkit_web_view_load_uri(view, address.c_str());

  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return {};
}

void GtkShell::run(std::function<void(const std::string&)> on_setup_failure) {
  on_setup_failure_ = std::move(on_setup_failure);
  // "Ready" is the loop's first idle turn.
  post_to_main([this] {
    if (windows_created_) return;
    auto r = create_windows();
    if (!r.ok()) on_setup_failure_(r.error());
  });
  // Returns after gtk_main_quit, called by the Quit item or a destroyed window. _exit then ends
  // the process without destructors, so the shell's members are never torn down.
  gtk_main();
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace vantrel::gtk

namespace vantrel {

Result<std::unique_ptr<Application>> build_application(Builder builder,
                                                       std::shared_ptr<const ApplicationContext> context,
                                                       ShellOptions options, int& argc, char**& argv) {
  // Must precede the shell, whose setup creates GTK and WebKit objects. It also removes the
  // options GTK recognises from argc and argv, and returns false where gtk_init would end the
  // process.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("failed to initialise GTK: cannot open display: ") + (display ? display : ""));
  }
  auto shell = std::make_unique<gtk::GtkShell>(std::move(builder), std::move(context), std::move(options));
  auto r = shell->setup();
  if (!r.ok()) return fail(r.error());
  // Moving the pointer leaves the shell where it is, so the `this` handed to signals in setup
  // stays valid.
  return std::unique_ptr<Application>(std::move(shell));
}

}  // namespace vantrel
