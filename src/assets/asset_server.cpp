#include "assets/asset_server.h"
#include "window_shell/text.h"

#include <optional>

#include "assets/asset_log.h"
#include "assets/brotli.h"
#include "assets/content_type.h"
#include "assets/policy.h"
#include "assets/request_path.h"

namespace vantrel::assets {
namespace {

// What the serving task decodes before it answers: enough for the content type's signature,
// and the whole of most files.
constexpr std::size_t kFirstPieceBytes = 64 * 1024;

bool ends_with_html(std::string_view key) { return key.ends_with(".html"); }

// The rest of a file that is answered while it is decompressed; a failure this late can no
// longer turn into the next lookup, so it ends the answer with an error.
class RestOfFile final : public PieceSource {
 public:
  RestOfFile(std::string key, StoredFile file) : key_(std::move(key)), pieces_(file) {}
  Step next(std::vector<std::uint8_t>& piece, std::size_t limit) override {
    const auto step = pieces_.next(piece, limit);
    if (step == Step::Failed) log_error("Asset `" + key_ + "` could not be decompressed");
    return step;
  }
  BrotliPieces& pieces() { return pieces_; }

 private:
  std::string key_;
  BrotliPieces pieces_;
};

struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;  // the whole file, or its first piece when `rest` is set
  std::shared_ptr<PieceSource> rest;
  std::size_t plain_size = 0;
};

// Pages are decompressed whole, since their nonces are filled in before they are sent; other
// files only up to their first piece. A failure up to there counts as a miss.
std::optional<Found> load(const AssetTable& table, std::string key) {
  const auto stored = table.find(key);
  if (!stored) return std::nullopt;
  Found found{key, {}, nullptr, stored->plain_size};
  auto step = PieceSource::Step::Failed;
  if (ends_with_html(key)) {
    if (auto plain = brotli_decompress(*stored)) {
      found.bytes = std::move(*plain);
      step = PieceSource::Step::Done;
    }
  } else {
    auto rest = std::make_shared<RestOfFile>(key, *stored);
    step = rest->pieces().next(found.bytes, kFirstPieceBytes);
    if (step == PieceSource::Step::More) found.rest = std::move(rest);
  }
  if (step == PieceSource::Step::Failed) {
    log_debug("Asset `" + key + "` could not be decompressed");
    return std::nullopt;
  }
  return found;
}

// The four lookups, each miss logged at debug level.
std::optional<Found> look_up(const AssetTable& table, const std::string& path) {
  // For "analytics" this tries /analytics, /analytics.html, /analytics/index.html and finally
  // /index.html. An unknown path therefore gets the index page with status 200.
  if (auto f = load(table, "/" + path)) return f;
  log_debug("Asset `" + path + "` not found; fallback to " + path + ".html");
  if (auto f = load(table, "/" + path + ".html")) return f;
  log_debug("Asset `" + path + ".html` not found; fallback to " + path + "/index.html");
  if (auto f = load(table, "/" + path + "/index.html")) return f;
  log_debug("Asset `" + path + "` not found; fallback to index.html");
  return load(table, "/index.html");
}

// The page with its nonces filled in, and the policy header extended for it.
std::string prepare_page(const AssetTable& table, const std::string& key, std::string& page, std::string_view csp) {
  auto directives = parse_policy(csp);

  // Rewrites the page in place and returns the sources to allow. The hashes shared by all pages
  // and those of this page's key join them in the same directive.
  auto script_sources = fill_nonces(page, table.script_nonce_placeholder(), system_random_u64);
  const auto& global = table.global_script_hashes();
  const auto& own = table.page_script_hashes(key);
  script_sources.insert(script_sources.end(), global.begin(), global.end());
  script_sources.insert(script_sources.end(), own.begin(), own.end());
  extend_directive(directives, "script-src", script_sources);

  const auto style_sources = fill_nonces(page, table.style_nonce_placeholder(), system_random_u64);
  extend_directive(directives, "style-src", style_sources);

  return render_policy(directives);
}

}  // namespace

HttpAnswer serve(const AssetTable& table, std::string_view uri, std::string_view csp, std::string_view origin) {
  const std::string path = asset_path_of(uri, origin);
  auto found = look_up(table, path);
  if (!found) {
    const std::string message = "asset not found: " + path;
    log_error(message);
    return HttpAnswer{500,
                      {{"Access-Control-Allow-Origin", std::string(origin)}, {"Content-Type", "text/plain"}},
                      std::vector<std::uint8_t>(message.begin(), message.end())};
  }

  HttpAnswer response{200, {{"Access-Control-Allow-Origin", std::string(origin)}}, {}};
  std::optional<std::string> policy;
  if (ends_with_html(found->key) && !csp.empty()) {
    std::string page =
        utf8_lossy(std::string_view(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size()));
    policy = prepare_page(table, found->key, page, csp);
    found->bytes.assign(page.begin(), page.end());
  }
  response.headers.emplace_back("Content-Type", std::string(content_type_of(found->bytes, path)));
  if (policy) response.headers.emplace_back("Content-Security-Policy", std::move(*policy));
  response.body = std::move(found->bytes);
  if (found->rest) {
    response.rest = std::move(found->rest);
    response.body_length = static_cast<std::int64_t>(found->plain_size);
  }
  return response;
}

}  // namespace vantrel::assets
