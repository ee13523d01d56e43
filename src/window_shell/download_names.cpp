/*
 * Reduces a name suggested by a page to a bare file name, then probes a folder with the caller's
 * `exists` test for a path that is still free, creating nothing itself.
 */
#include "window_shell/download_names.h"

namespace vantrel {

std::string safe_download_name(const std::string& suggested) {
  std::string name = suggested;
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  std::string clean;
  for (char c : name) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise compare as
    // negative and be dropped.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    clean.push_back(c);
  }
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
  while (!clean.empty() && clean.front() == ' ') clean.erase(clean.begin());
  if (clean.empty() || clean == "." || clean == "..") return "download";
  return clean;
}

std::string unique_download_path(const std::string& folder, const std::string& name,
                                 const std::function<bool(const std::string&)>& exists) {
  // An empty folder must not turn into "/", the root.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string candidate = base + name;
  if (!exists(candidate)) return candidate;
  // The extension starts at the last dot that is not the first character (".bashrc" has none).
  const auto dot = name.find_last_of('.');
  const bool has_ext = dot != std::string::npos && dot > 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot) : std::string();
  // The number goes before the last extension only: a taken "a.tar.gz" becomes "a.tar (2).gz".
  for (unsigned n = 2;; ++n) {
    candidate = base + stem + " (" + std::to_string(n) + ")" + ext;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace vantrel
