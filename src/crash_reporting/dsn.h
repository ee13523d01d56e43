#pragma once
// The endpoint of the error-report service: "{scheme}://{public_key}@{host}[:{port}]/{path}{project_id}".
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::crash_reporting {

struct Dsn {
  std::string scheme;  // "https" or "http"
  std::string public_key;
  std::string host;
  std::string port;  // empty for the scheme's default
  std::string path;  // "/" or a prefix ending in "/"
  std::string project_id;

  // Where envelopes go: {scheme}://{host}[:port]{path}api/{project_id}/envelope/
  std::string envelope_url() const;
  // The X-Sentry-Auth header value for this key and client.
  std::string auth_header(const std::string& client) const;
  std::string to_string() const;
};

std::optional<Dsn> parse_dsn(std::string_view text);

}  // namespace vantrel::crash_reporting
