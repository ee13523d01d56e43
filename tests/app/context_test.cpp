/*
 * Pins the built configuration to exact values, so a changed policy, name, window size, grant or
 * updater setting fails a test. Each test builds a configuration of its own and only reads it.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "app/context.h"

using namespace vantrel;

// The whole string is compared, so even swapping two directives fails, though a browser would
// enforce the same policy.
TEST(Context, PolicyIsTheSevenDirectivesInOrder) {
  EXPECT_EQ(build_configuration().csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' blob: data:; media-src 'self' blob:; connect-src 'self' ipc: http://ipc.localhost; "
            "worker-src 'self' blob:");
}

TEST(Context, IdentityAndTheWindow) {
  auto ctx = build_configuration();
  EXPECT_EQ(ctx.identity.product_name, "Vantrel");
  EXPECT_EQ(ctx.identity.version, "3.0.1");
  EXPECT_EQ(ctx.identity.identifier, "com.quillforge.vantrel");
  EXPECT_EQ(ctx.identity.package_name, "vantrel-next");
  ASSERT_EQ(ctx.windows.size(), 1u);
  const auto& w = ctx.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Vantrel");
  EXPECT_EQ(w.width, 1180);
  EXPECT_EQ(w.height, 900);
  EXPECT_EQ(ctx.origin(), "vantrel://localhost");
}

TEST(Context, SixGrantsForWindowMainAndLocalPagesOnly) {
  auto ctx = build_configuration();
  EXPECT_EQ(ctx.permissions.manifests().size(), 13u);
  const char* granted[] = {"plugin:event|listen",      "plugin:event|unlisten",  "plugin:native-media|get_platform",
                           "plugin:sentry|breadcrumb", "plugin:sentry|envelope", "plugin:sentry|scope"};
  EXPECT_EQ(ctx.permissions.grants().size(), 6u);
  // Both conditions have to hold at once: window main with a page that isn't local is refused, and
  // so is a local page in another window.
  for (const char* c : granted) {
    EXPECT_TRUE(ctx.permissions.allows(c, "main", true)) << c;
    EXPECT_FALSE(ctx.permissions.allows(c, "main", false)) << c;
    EXPECT_FALSE(ctx.permissions.allows(c, "other", true)) << c;
  }
}

TEST(Context, UpdaterSettingsHaveTheirForms) {
  const Json updater = build_configuration().plugins.at("updater");
  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  const std::string endpoint = updater.at("endpoints")[0];
  // The address is pinned by length, scheme and ending instead of being spelled out.
  EXPECT_EQ(endpoint.size(), 46u);
  EXPECT_TRUE(endpoint.starts_with("https://"));
  EXPECT_TRUE(endpoint.ends_with("/vantrel/latest.json"));
  EXPECT_EQ(updater.at("requireSignedVersion"), true);

  const std::string pubkey = updater.at("pubkey");
  EXPECT_EQ(pubkey.size(), 152u);
  gsize n = 0;
  // The decoder allocates the buffer and the caller frees it, which is possible here once the
  // string has its copy.
  guchar* raw = g_base64_decode(pubkey.c_str(), &n);
  std::string file(reinterpret_cast<char*>(raw), n);
  g_free(raw);
  // A comment line, then the key line.
  const auto first = file.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_TRUE(file.starts_with("untrusted comment:"));
  // The second newline must also be the last byte, so the file has exactly two lines, both ended.
  EXPECT_EQ(file.find('\n', first + 1), file.size() - 1);
}
