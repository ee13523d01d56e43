// Asset serving benchmark: 100 requests for the largest embedded file, each decompressed afresh
// (the first piece by the answer, the rest piece by piece as the window's producer does),
// against the native peer of reading the same plain file from disk (page cache warm) into a new
// buffer. Prints time per request, peak memory of each phase and the ratio.
//   build/bench/assets_bench [requests]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_server.h"
#include "assets/brotli.h"

using namespace vantrel::assets;
using Clock = std::chrono::steady_clock;

namespace {

// Matches the application's own policy text. serve parses it only for keys ending in .html, so it
// costs nothing when the largest asset is of another kind.
constexpr const char* kPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; media-src 'self' blob:; connect-src 'self' ipc: http://ipc.localhost; "
    "worker-src 'self' blob:";

// Scans the kernel's status text for one field and gives -1 when no line matches. The added colon
// makes the whole name match, and from "VmHWM:   5120 kB" stol skips the blanks, stops before the
// unit and returns 5120.
long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// Resets the peak resident size so each phase reports its own.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Returns the wall time of all n calls together; main divides by the count.
template <class F>
double run_ms(int n, F&& f) {
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::stoi(argv[1]) : 100;
  const auto& table = embedded_table();
  std::string largest;
  std::size_t plain_size = 0, stored_size = 0;
  for (const auto& path : table.paths()) {
    const auto stored = table.find(path);
    const auto plain = brotli_decompress(*stored);
    if (plain && plain->size() > plain_size) {
      largest = path;
      plain_size = plain->size();
      stored_size = stored->compressed.size();
    }
  }
  if (largest.empty()) {
    std::fprintf(stderr, "the embedded table is empty\n");
    return 1;
  }
  const std::string uri = "vantrel://localhost" + largest;
  const std::string file = std::string(VANTREL_INTERFACE_DIST) + largest;
  std::printf("largest asset %s: %zu bytes plain, %zu stored\n", largest.c_str(), plain_size, stored_size);

  std::size_t sink = 0;
  reset_peak();
  const long base_serve = status_kib("VmHWM");
  const double serve_ms = run_ms(requests, [&] {
    const auto r = serve(table, uri, kPolicy, "vantrel://localhost");
    sink += r.body.size();
    // The rest, piece by piece, as the window's producer takes it.
    std::vector<std::uint8_t> piece;
    if (r.rest) {
      auto step = vantrel::PieceSource::Step::More;
      while (step == vantrel::PieceSource::Step::More) {
        step = r.rest->next(piece, 64 * 1024);
        sink += piece.size();
      }
    }
  });
  const long peak_serve = status_kib("VmHWM");

  reset_peak();
  const long base_read = status_kib("VmHWM");
  const double read_ms = run_ms(requests, [&] {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(plain_size);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    sink += static_cast<std::size_t>(in.gcount());
  });
  const long peak_read = status_kib("VmHWM");

  std::printf("serve (fresh Brotli decode): %d requests in %.1f ms, %.3f ms each, peak +%ld KiB\n", requests, serve_ms,
              serve_ms / requests, peak_serve - base_serve);
  std::printf("peer (read plain file):      %d reads    in %.1f ms, %.3f ms each, peak +%ld KiB\n", requests, read_ms,
              read_ms / requests, peak_read - base_read);
  std::printf("ratio serve/read: %.2f (bytes moved %zu)\n", serve_ms / read_ms, sink);
  return 0;
}
