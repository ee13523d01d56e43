/*
 * Terminates the content process twice, the second time with a failing reload, and expects both
 * reloads to be attempted.
 */
#include "app/content_process.h"

#include <gtest/gtest.h>

#include "fake_app.h"

using namespace vantrel;

TEST(ContentProcess, ReloadsAndIgnoresAFailedReload) {
  vantrel::testing::FakeApp app;
  vantrel::testing::FakeWebView webview;
  on_content_process_terminated(app, webview);
  webview.reload_fails = true;
  on_content_process_terminated(app, webview);
  EXPECT_EQ(webview.reloads, 2);
}
