/*
 * Splits an endpoint text into its parts and builds from them the upload URL, the authentication
 * header and the text form again. `parse_dsn` works from left to right, cutting off the scheme,
 * key, authority and path in turn, and gives nothing as soon as a part is missing or malformed.
 * The builders do no checks of their own and rely on that.
 */
#include "crash_reporting/dsn.h"

#include <algorithm>
#include <cctype>

namespace vantrel::crash_reporting {

namespace {

// Empty text fails, so a colon with no port after it is rejected. The characters go through
// `unsigned char` because `isdigit` is undefined for negative values.
bool all_of(std::string_view text, int (*is)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [is](unsigned char c) { return is(c) != 0; });
}

}  // namespace

std::optional<Dsn> parse_dsn(std::string_view text) {
  Dsn dsn;
  auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  dsn.scheme = std::string(text.substr(0, scheme_end));
  if (dsn.scheme != "https" && dsn.scheme != "http") return std::nullopt;
  auto rest = text.substr(scheme_end + 3);

  auto at = rest.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  auto user = rest.substr(0, at);
  // Without a colon `find` gives `npos`, and `substr` then takes the whole user part.
  dsn.public_key = std::string(user.substr(0, user.find(':')));  // a secret key part is ignored
  if (dsn.public_key.empty()) return std::nullopt;
  rest = rest.substr(at + 1);

  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto authority = rest.substr(0, slash);
  auto colon = authority.rfind(':');
  // Colons inside a bracketed IPv6 host do not start a port, so an authority with a bracket stays
  // whole in `host` and `port` stays empty.
  if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    dsn.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
    if (!all_of(dsn.port, ::isdigit)) return std::nullopt;
  }
  dsn.host = std::string(authority);
  if (dsn.host.empty()) return std::nullopt;

  auto path = rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  auto last = path.rfind('/');
  // The last slash stays with the path, which `envelope_url` needs before "api/". For "/base/42"
  // the path is "/base/", the project "42", and the upload path "/base/api/42/envelope/".
  dsn.path = std::string(path.substr(0, last + 1));
  dsn.project_id = std::string(path.substr(last + 1));
  if (!all_of(dsn.project_id, ::isdigit)) return std::nullopt;
  return dsn;
}

std::string Dsn::envelope_url() const {
  return scheme + "://" + host + (port.empty() ? "" : ":" + port) + path + "api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header(const std::string& client) const {
  return "Sentry sentry_version=7, sentry_client=" + client + ", sentry_key=" + public_key;
}

std::string Dsn::to_string() const {
  return scheme + "://" + public_key + "@" + host + (port.empty() ? "" : ":" + port) + path + project_id;
}

}  // namespace vantrel::crash_reporting
