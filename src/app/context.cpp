/*
 * Assembles the settings the window shell starts from: identity, window, page policy, updater
 * entry and permission grants. build_configuration fills in the plain values, and build_context
 * adds the asset handler on top, so both give the same settings.
 */
#include "app/context.h"

#include "assets/asset_server.h"

#ifndef VANTREL_UPDATER_ENDPOINT
// Used only when the build does not define its own value.
#define VANTREL_UPDATER_ENDPOINT "https://update.example.com/vantrel/latest.json"
#endif
#ifndef VANTREL_UPDATER_PUBKEY
#define VANTREL_UPDATER_PUBKEY                                                                                         \
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDAwMDAwMDAwMDAwMDAwMDAKUldRQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU" \
  "FBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUEK"
#endif

namespace vantrel {

// The base policy. For .html pages the asset server extends script-src and style-src with that
// page's nonces and script hashes, so the header sent can be longer than this text.
const char* const kContentSecurityPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; "
    "media-src 'self' blob:; "
    "connect-src 'self' ipc: http://ipc.localhost; "
    "worker-src 'self' blob:";

ApplicationContext build_configuration() {
  ApplicationContext ctx;
  ctx.identity = {"Vantrel", "3.0.1", "com.quillforge.vantrel", "vantrel-next"};
  ctx.windows = {WindowConfig{"main", "index.html", "Vantrel", 1180, 900}};
  ctx.csp = kContentSecurityPolicy;

  // The update host and the release-signing public key are settings of the deployment,
  // chosen when the program is built (see src/app/CMakeLists.txt).
  ctx.plugins["updater"] = {
      {"endpoints", Json::array({VANTREL_UPDATER_ENDPOINT})},
      {"pubkey", VANTREL_UPDATER_PUBKEY},
      {"requireSignedVersion", true},
  };

  std::vector<std::string> manifests = {"core",         "core:app",       "core:event", "core:image",   "core:menu",
                                        "core:path",    "core:resources", "core:tray",  "core:webview", "core:window",
                                        "native-media", "sentry",         "updater"};
  std::vector<Grant> grants;
  // Each of these six commands is granted to "main", the label of the one window configured above;
  // renaming the window means changing both.
  for (const char* command : {"plugin:event|listen", "plugin:event|unlisten", "plugin:native-media|get_platform",
                              "plugin:sentry|breadcrumb", "plugin:sentry|envelope", "plugin:sentry|scope"}) {
    grants.push_back(Grant{command, "main", true});
  }
  ctx.permissions = PermissionTable(std::move(manifests), std::move(grants));
  return ctx;
}

ApplicationContext build_context(const assets::AssetTable& table) {
  ApplicationContext ctx = build_configuration();
  // The table is captured by reference and must outlive the context. The policy and origin are
  // captured as values, so the handler does not depend on this local ctx.
  ctx.serve_asset = [&table, csp = ctx.csp, origin = ctx.origin()](std::string_view uri) {
    return assets::serve(table, uri, csp, origin);
  };
  return ctx;
}

}  // namespace vantrel
