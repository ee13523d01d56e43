/*
 * Decides at start-up whether reporting runs, then builds the client around one endpoint and ties
 * the page bridge and the minidump integration to it. The endpoint is chosen first, checked by
 * parsing, and only then given to a client. The commands at the end read and save the preference
 * that init consults.
 */
#include "crash_reporting/crash_reporting.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "crash_reporting/bridge_plugin.h"
#include "crash_reporting/browser_script.h"
#include "crash_reporting/dsn.h"
#include "crash_reporting/event_transport.h"
#include "crash_reporting/messages.h"
#include "crash_reporting/minidump_integration.h"
#include "crash_reporting/native_crash.h"
#include "crash_reporting/panic.h"
#include "crash_reporting/preference.h"
#include "crash_reporting/scrub.h"

#ifndef VANTREL_CRASH_ENDPOINT
#error "VANTREL_CRASH_ENDPOINT must name the error-report endpoint"
#endif

namespace vantrel::crash_reporting {

namespace {

constexpr int kPanicStatus = 101;

std::once_flag INIT;
std::string release_text;

// 127.0.0.0/8 or ::1, written as an address: a name such as "localhost" resolves as the
// machine's settings say.
bool is_loopback_host(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "[::1]";
}

// A run-time endpoint may move reports elsewhere, but never into the clear: https, or plain
// http to a receiver on this machine (the tests' loopback receivers).
bool sends_safely(const std::string& text) {
  auto dsn = parse_dsn(text);
  // A text that does not parse stops start-up as an unparsable built-in endpoint does.
  return !dsn || dsn->scheme == "https" || is_loopback_host(dsn->host);
}

[[noreturn]] void panic(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  // _Exit flushes no streams and runs no destructors or exit handlers, so pending output has to be
  // written here.
  std::fflush(nullptr);
  std::_Exit(kPanicStatus);
}

}  // namespace

const std::string& release() {
  std::call_once(INIT, [] { release_text = std::string(kPackageName) + "@" + kPackageVersion; });
  return release_text;
}

std::string endpoint() {
  const char* configured = std::getenv("VANTREL_CRASH_ENDPOINT");
  // An empty variable counts as unset.
  if (!configured || !*configured) return VANTREL_CRASH_ENDPOINT;
  if (sends_safely(configured)) return configured;
  std::fprintf(stderr, "%s\n", text::kUnsafeEndpoint);
  return VANTREL_CRASH_ENDPOINT;
}

ClientOptions client_options(const std::string& dsn) {
  ClientOptions options;
  options.dsn = dsn;
  options.release = release();
  options.environment = kEnvironment;
  options.max_breadcrumbs = 0;
  options.before_send = scrub_event;
  options.before_breadcrumb = drop_breadcrumb;
  options.transport = std::make_shared<EventTransportFactory>();
  // Without the variable ca_certs stays empty, which means the system store.
  if (const char* ca = std::getenv("VANTREL_CRASH_CA_FILE")) options.ca_certs = ca;
  return options;
}

std::optional<Reporting> init() {
  auto minidump = std::make_shared<MinidumpIntegration>();
  minidump->set_pass_arguments(false);
  // The preference is ignored in the monitor process. Elsewhere, being off returns before the
  // endpoint is read, so a bad one cannot stop start-up.
  if (!minidump->is_monitor() && !crash_reporting_enabled()) return std::nullopt;

  auto dsn = endpoint();
  auto bridge = std::make_shared<SentryBridge>(BridgeOptions{true, false, std::string(browser_script()), dsn});

  // Reached with an unparsable run-time value too, because endpoint() passes it through instead of
  // falling back.
  if (!parse_dsn(dsn)) panic(text::kInvalidDsn);

  auto options = client_options(dsn);
  minidump->set_before_capture(native_crash);
  options.integrations = {bridge, minidump};
  auto client = std::make_shared<Client>(std::move(options));
  bind_client(client);
  install_panic_handler();
  // Starting comes after bind_client, as integrations expect a current client. The list is read
  // from the client because `options` has been moved from.
  for (const auto& integration : client->options().integrations) integration->start(*client);

  // The client's integrations and the plugin share one bridge object. Dropping the guard flushes
  // and closes the client, so the caller must hold on to the result.
  return Reporting{std::make_shared<ClientGuard>(client), std::make_unique<BridgePlugin>(bridge)};
}

void register_commands(CommandRegistry& commands) {
  commands.add("set_crash_reporting", RunsOn::MainThread, [](App&, CommandRequest& r) {
    auto enabled = r.args.boolean(r.name, "enabled");
    // An unreadable argument is answered as a failure and leaves the saved preference alone.
    if (!enabled) return r.answer(Answer::failure(enabled.error()));
    auto saved = set_crash_reporting(enabled.value());
    r.answer(saved ? Answer::null() : Answer::failure(saved.error()));
  });
  commands.add("crash_reporting_enabled", RunsOn::MainThread,
               [](App&, CommandRequest& r) { r.answer(Answer::json(crash_reporting_enabled())); });
}

}  // namespace vantrel::crash_reporting
