/*
 * Walks the interface folder VANTREL_INTERFACE_DIST, looks each regular file up in the embedded
 * table and decompresses the stored Brotli bytes to compare them with the disk. The walk also
 * counts files and scripts, and these counts are then held against the table's own sizes. The
 * remaining tests check one page's nonce placeholder and compare the page script with its project
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "assets/asset_server.h"
#include "assets/brotli.h"

namespace fs = std::filesystem;
using namespace vantrel::assets;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(EmbeddedTable, HoldsEveryBuiltFileAndEveryScriptHash) {
  const fs::path dist = VANTREL_INTERFACE_DIST;
  const auto& table = embedded_table();
  std::size_t files = 0, scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Keys start at the folder with a slash: assets/a.js below it is looked up as /assets/a.js.
    const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
    if (path.starts_with("/assets/") && path.ends_with(".js")) ++scripts;
    SCOPED_TRACE(path);
    const auto stored = table.find(path);
    ASSERT_TRUE(stored.has_value());
    const auto plain = brotli_decompress(*stored);
    ASSERT_TRUE(plain.has_value());
    if (!path.ends_with(".html")) {  // pages carry nonce placeholders
      EXPECT_EQ(std::string(plain->begin(), plain->end()), read_file(entry.path()));
    }
  }
  // The lookups above find missing entries; only equal counts show that the table holds no extra
  // ones.
  EXPECT_EQ(table.size(), files);
  EXPECT_EQ(table.global_script_hashes().size(), scripts);
  for (const auto& hash : table.global_script_hashes()) {
    // A SHA-256 digest has 32 bytes, so its Base64 form has 43 characters and one =.
    EXPECT_TRUE(std::regex_match(hash, std::regex("'sha256-[A-Za-z0-9+/]{43}='"))) << hash;
  }
  EXPECT_EQ(table.page_script_hashes("/index.html").size(), 0u);
  EXPECT_EQ(table.page_script_hashes("/sample-credits.html").size(), 0u);
  EXPECT_EQ(table.page_script_hashes("/analytics.html").size(), 1u);
}

TEST(EmbeddedTable, AnalyticsPageCarriesTheScriptNoncePlaceholder) {
  const auto& table = embedded_table();
  const auto plain = brotli_decompress(*table.find("/analytics.html"));
  const std::string page(plain->begin(), plain->end());
  EXPECT_NE(page.find("nonce=\"" + table.script_nonce_placeholder() + "\""), std::string::npos) << page;
}

TEST(EmbeddedTable, PageScriptIsTheProjectFile) {
  const fs::path script = VANTREL_PAGE_SCRIPT;
  if (!fs::exists(script)) GTEST_SKIP() << "no page script in this tree yet";
  EXPECT_EQ(std::string(page_internals_script()), read_file(script));
}

}  // namespace
