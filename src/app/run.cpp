#include "app/run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/content_process.h"
#include "app/context.h"
#include "app/messages.h"
#include "assets/asset_server.h"
#include "crash_reporting/crash_reporting.h"
#include "export_files/export_directories.h"
#include "native_media_plugin.h"
#include "source_files/file_drop.h"
#include "source_files/source_files.h"
#include "updates/layout.h"
#include "updates/updates.h"
#include "window_shell/file_manager.h"
#include "window_shell/shell.h"

namespace vantrel {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void stop(const std::string& message, int status = startup_text::kStopStatus) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  _exit(status);
}

Result<void> seam(const StartupSeams& seams, StartupStep step) {
  return seams.fail_at ? seams.fail_at(step) : Result<void>{};
}

struct ContextJob {
  const StartupSeams* seams;
  std::optional<ApplicationContext> context;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "vantrel-context");
  std::string why;
  try {
    auto r = seam(*job->seams, StartupStep::ContextBuild);
    if (r.ok()) {
      job->context = build_context(assets::embedded_table());
      return nullptr;
    }
    why = r.error();
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unknown failure";
  }
  stop(startup_text::context_panicked(why), startup_text::kContextPanicStatus);
}

ApplicationContext build_context_on_its_thread(const StartupSeams& seams) {
  ContextJob job{&seams, std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  bool created = seam(seams, StartupStep::ContextThread).ok() && pthread_attr_init(&attr) == 0;
  if (created) {
    created = pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
              pthread_create(&thread, &attr, build_context_thread, &job) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!created) stop(startup_text::kThreadCreate);
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

std::string web_extension_dir() {
  std::error_code ec;
#ifdef VANTREL_WEB_EXTENSION_DIR
  if (std::filesystem::is_directory(VANTREL_WEB_EXTENSION_DIR, ec)) return VANTREL_WEB_EXTENSION_DIR;
#endif
  // An installed layout keeps the extension beside the executable.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  auto beside = self.parent_path() / "web-extension";
  return std::filesystem::is_directory(beside, ec) ? beside.string() : std::string();
}

}  // namespace

void run(int argc, char** argv, const StartupSeams& seams) {
  ShellOptions options;
  for (int i = 0; i < argc; ++i) options.argv.emplace_back(argv[i]);
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--automation") options.automation = true;
  }

  // 1. The shell builder with its defaults.
  Builder builder;
  // 2. Crash reporting (in the crash-monitor process this never returns).
  static std::optional<crash_reporting::Reporting> reporting = crash_reporting::init();
  // An update that an earlier run installed, or that stopped half-way, is settled here: after
  // the crash monitor has branched off (it must not touch the installation) and before
  // anything runs from the program's folder. A few directory reads when nothing is left over.
  auto installation = updates::running_installation();
  if (installation) updates::settle(*installation);
  // 3. The page's error-report bridge comes first; the guard lives as long as the process.
  if (reporting && reporting->bridge) builder.plugin(std::move(reporting->bridge));
  // 4. A dead web content process.
  builder.on_content_process_terminated(on_content_process_terminated);
  // 5. The updater; it reads its settings from the context's "updater" entry.
  builder.plugin(updates::make_plugin());
  // 6, 7. The file bridge's stores, both empty.
  if (auto r = builder.manage(std::make_shared<ExportDirectories>(), "vantrel::ExportDirectories"); !r) stop(r.error());
  if (auto r = builder.manage(std::make_shared<SourceFiles>(desktop_file_manager()), "vantrel::SourceFiles"); !r)
    stop(r.error());
  // 8. File drops.
  builder.on_webview_event(source_files::on_file_drop);
  // 9. The command dispatcher over every subsystem's commands.
  (void)program_commands();  // a command registered twice stops start-up here
  builder.invoke_handler(dispatch_command);
  // 10. Native media.
  builder.plugin(native_media::make_plugin());
  // 11. The context, on its own thread with a large stack.
  auto context = std::make_shared<const ApplicationContext>(build_context_on_its_thread(seams));
  // 12. The application: event loop, menu, the shell's facilities, managed state, plugins.
  options.page_script = std::string(assets::page_internals_script());
  options.web_extension_dir = web_extension_dir();
  options.before_window = [&seams] { return seam(seams, StartupStep::Window); };
  // Once the window is up this version has shown that it starts; the next start may remove the
  // version it replaced.
  if (installation) options.windows_ready = [installation = *installation] { updates::confirm_started(installation); };
  if (auto r = seam(seams, StartupStep::ApplicationBuild); !r) stop(startup_text::could_not_launch(r.error()));
  auto app = build_application(std::move(builder), context, std::move(options), argc, argv);
  if (!app) stop(startup_text::could_not_launch(app.error()));
  // 13, 14. The loop; the window `main` appears when it is ready. The loop ends the process.
  app.value()->run([](const std::string& error) { stop(startup_text::setup_failed(error)); });
  _exit(0);  // not reached: the loop ends the process
}

}  // namespace vantrel
