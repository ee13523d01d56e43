#include "window_shell/gtk/drop_paths.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

using vantrel::gtk::local_paths_of;

namespace {

// Stands in for a mounted network location: GVfs maps such addresses to the path of its
// FUSE mount; this scheme maps "netshare://host/…" to "/run/user/net/host/…".
GFile* netshare_file(GVfs*, const char* uri, gpointer) {
  std::string rest = uri + std::string("netshare://").size();
  return g_file_new_for_path(("/run/user/net/" + rest).c_str());
}

}  // namespace

TEST(DropPaths, LocalFilesAndMountedNetworkLocationsButNoWebLinks) {
  ASSERT_TRUE(g_vfs_register_uri_scheme(g_vfs_get_default(), "netshare", netshare_file, nullptr, nullptr, nullptr,
                                        nullptr, nullptr));
  struct Case {
    std::vector<std::string> uris;
    std::vector<std::string> paths;
  } cases[] = {
      {{"file:///home/u/clip%20one.mp4", "file:///tmp/a.wav"}, {"/home/u/clip one.mp4", "/tmp/a.wav"}},
      {{"netshare://nas/films/b.mkv", "file:///tmp/c.png"}, {"/run/user/net/nas/films/b.mkv", "/tmp/c.png"}},
      // A dragged link offers no file at all.
      {{"https://example.com/page", "http://example.com/a.mp4"}, {}},
      {{"https://example.com/page", "file:///tmp/d.gif"}, {"/tmp/d.gif"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(local_paths_of(c.uris), c.paths) << (c.uris.empty() ? "" : c.uris[0]);
}
