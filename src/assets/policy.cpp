/*
 * Turns policy text into directives and back, with helpers for what a single page adds.
 * fill_nonces writes the numbers into the page and returns them in the form extend_directive
 * appends, so page and header agree. Directives keep their order and duplicates; of two with the
 * same name only the first is extended.
 */
#include "assets/policy.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>

namespace vantrel::assets {
namespace {

std::vector<std::string> split_whitespace(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> out;
  std::size_t start = 0;
  // Empty pieces, as after a trailing ";", yield no words and are skipped. For "a b; c" start runs
  // 0, 4, 7 and the loop ends, since end + 1 passes the size.
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto words = split_whitespace(policy.substr(start, end - start));
    if (!words.empty()) {
      Directive d{std::move(words.front()), {}};
      d.sources.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
      out.push_back(std::move(d));
    }
    start = end + 1;
  }
  return out;
}

std::string render_policy(const std::vector<Directive>& directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

void extend_directive(std::vector<Directive>& directives, std::string_view directive,
                      const std::vector<std::string>& sources) {
  // Without this return a missing directive would be created with 'self' alone, and browsers would
  // then stop using default-src for it.
  if (sources.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == directive; });
  if (it == directives.end()) {
    directives.push_back(Directive{std::string(directive), {}});
    // push_back may have moved the elements, so the iterator is taken anew.
    it = directives.end() - 1;
  }
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.insert(it->sources.begin(), "'self'");
  }
  it->sources.insert(it->sources.end(), sources.begin(), sources.end());
}

std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder,
                                     const std::function<std::uint64_t()>& random) {
  std::vector<std::string> nonces;
  // An empty placeholder is found at every position, so the loop would never end.
  if (placeholder.empty()) return nonces;
  std::size_t at = 0;
  while ((at = page.find(placeholder, at)) != std::string::npos) {
    const std::string number = std::to_string(random());
    page.replace(at, placeholder.size(), number);
    // Continues behind the number, so digits just written are never taken for a placeholder. With
    // "X" and the numbers 7 and 8, "X X" becomes "7 8".
    at += number.size();
    nonces.push_back("'nonce-" + number + "'");
  }
  return nonces;
}

std::uint64_t system_random_u64() {
  std::uint64_t value = 0;
  auto* out = reinterpret_cast<char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues until all eight are filled.
    const ssize_t got = getrandom(out + filled, sizeof value - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // No getrandom: fall back to the platform's random device.
      std::random_device device;
      // Each call gives 32 bits, so two are joined into 64.
      return (static_cast<std::uint64_t>(device()) << 32) | device();
    }
    filled += static_cast<std::size_t>(got);
  }
  return value;
}

}  // namespace vantrel::assets
