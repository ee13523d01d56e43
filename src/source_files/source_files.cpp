/*
 * Keeps the map from tokens to paths and does the file work on behalf of a token. `register_paths`
 * fills the map; `read`, `open` and `reveal` first copy the path out through `path` and then work
 * without the lock, so a slow disk does not hold up other callers. Releasing a token during a read
 * therefore does not stop that read. An exception under the lock makes the store unavailable for
 * the rest of the process.
 */
#include "source_files/source_files.h"

#include <sys/stat.h>

#include "source_files/messages.h"
#include "source_files/source_reader.h"
#include "source_files/text.h"
#include "window_shell/text.h"

namespace vantrel {

using Map = std::unordered_map<std::string, std::string>;

Json to_json(const Source& source) {
  Json object = Json::object();
  object["token"] = source.token;
  object["name"] = source.name;
  return object;
}

Json to_json(const std::vector<Source>& sources) {
  Json list = Json::array();
  for (const auto& s : sources) list.push_back(to_json(s));
  return list;
}

SourceFiles::SourceFiles(std::shared_ptr<FileManager> manager)
    : SourceFiles(files::system_file_ops(), std::move(manager), files::new_token) {}

SourceFiles::SourceFiles(std::shared_ptr<files::FileOps> ops, std::shared_ptr<FileManager> manager,
                         files::TokenSource tokens)
    : ops_(std::move(ops)),
      manager_(std::move(manager)),
      tokens_(std::move(tokens)),
      map_(source_messages::kUnavailable) {}

Result<std::vector<Source>> SourceFiles::register_paths(const std::vector<std::string>& paths) {
  return map_.with([&](Map& map) -> Result<std::vector<Source>> {
    std::vector<Source> added;
    std::vector<std::string> inserted;
    try {
      for (const auto& path : paths) {
        auto component = files::file_name_of(path);
        if (!component) continue;
        // A path listed twice is registered twice, with a token drawn for each. Skipped paths
        // leave no gap: three paths of which the second has no file name give two sources, so
        // indexes need not match the input.
        Source source{tokens_(), utf8_lossy(*component)};
        map.insert_or_assign(source.token, path);
        inserted.push_back(source.token);
        added.push_back(std::move(source));
      }
    } catch (...) {
      // A failed batch registers nothing of itself.
      for (const auto& token : inserted) map.erase(token);
      // Rethrown so that the guard marks the store broken and answers the failure; swallowing it
      // would report success.
      throw;
    }
    return added;
  });
}

Result<std::string> SourceFiles::path(const std::string& token) {
  return map_.with([&](Map& map) -> Result<std::string> {
    auto it = map.find(token);
    if (it == map.end()) return fail(source_messages::kUnknownToken);
    // Copied while the lock is held, since a reference could dangle after a release.
    return std::string(it->second);
  });
}

Result<void> SourceFiles::release(const std::string& token) {
  return map_.with([&](Map& map) -> Result<void> {
    map.erase(token);
    return {};
  });
}

Result<std::vector<std::uint8_t>> SourceFiles::read(const std::string& token) {
  auto where = path(token);  // the lock is released before the file is touched
  if (!where) return fail(where.error());
  return files::read_source(*ops_, where.value());
}

Result<std::shared_ptr<FileHandoff>> SourceFiles::open(const std::string& token) {
  auto where = path(token);
  if (!where) return fail(where.error());
  return files::open_source(ops_, where.value());
}

void SourceFiles::reveal(const std::string& token, std::function<void(Result<void>)> done) {
  auto where = path(token);
  // On a refusal `done` runs before `reveal` returns; otherwise it passes to the manager.
  if (!where) return done(fail(where.error()));
  struct stat info {};
  if (ops_->stat(where.value(), info) < 0 || !S_ISREG(info.st_mode)) return done(fail(source_messages::kNotFound));
  manager_->show(where.value(), std::move(done));
}

}  // namespace vantrel
