// An address of the asset scheme, as the web view may send any: the request path's decoding
// and the lookup with its fallbacks over a small table.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

#include "assets/asset_server.h"
#include "assets/request_path.h"

namespace {

void add(vantrel::assets::AssetTable& table, std::string path, std::string_view text) {
  // Sized for Brotli's worst case, since the compressed length is unknown until the encoder has
  // run.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  // `size` goes in as the buffer's capacity and comes back as the bytes written, which the resize
  // below trims to.
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  table.insert_owned(std::move(path), std::move(out), text.size());
}

const vantrel::assets::AssetTable& table() {
  // Built on the first input and reused for the rest, so compression is paid for once.
  static vantrel::assets::AssetTable t = [] {
    vantrel::assets::AssetTable built;
    // The last fallback: "x" tries /x, /x.html and /x/index.html before landing here.
    add(built, "/index.html", "<html><script nonce=\"NONCE_S\"></script><style nonce=\"NONCE_T\"></style></html>");
    add(built, "/analytics.html", "<html><script>1</script></html>");
    add(built, "/assets/main.js", "export {};");
    // The length is explicit because the text starts with a zero byte; the literal is split so
    // that `\x20` does not swallow the "f".
    add(built, "/fixtures/clip.mp4",
        std::string_view("\0\0\0\x20"
                         "ftypisom",
                         12));
    // Joins `script-src` for both pages; the next hash only for /analytics.html.
    built.add_global_script_hash("'sha256-A='");
    built.add_page_script_hash("/analytics.html", "'sha256-B='");
    built.set_nonce_placeholders("NONCE_S", "NONCE_T");
    return built;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  (void)vantrel::assets::asset_path_of(uri, "vantrel://localhost");
  (void)vantrel::assets::serve(table(), uri, "default-src 'self'", "vantrel://localhost");
  return 0;
}
