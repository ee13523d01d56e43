#pragma once
// The content security policy of a served page: parsed into directives, extended with the
// page's nonces and script hashes, and rendered back to one header value.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::assets {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<Directive> parse_policy(std::string_view policy);
std::string render_policy(const std::vector<Directive>& directives);

// Makes sure `directive` exists and lists 'self', then appends `sources` in order.
// Nothing changes when `sources` is empty.
void extend_directive(std::vector<Directive>& directives, std::string_view directive,
                      const std::vector<std::string>& sources);

// Replaces each occurrence of `placeholder` in `page` by a fresh number from `random` and
// returns the matching "'nonce-…'" sources, in order of occurrence.
std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder,
                                     const std::function<std::uint64_t()>& random);

// A number from the system's random source.
std::uint64_t system_random_u64();

}  // namespace vantrel::assets
