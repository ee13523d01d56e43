#pragma once
// The interface's files as stored in the executable: each path with its Brotli-compressed
// bytes, plus the script hashes and nonce placeholders computed when the interface was built.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::assets {

// One stored file: its compressed bytes and the length they unpack to.
struct StoredFile {
  std::span<const std::uint8_t> compressed;
  std::size_t plain_size = 0;
};

class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(AssetTable&&) = default;
  AssetTable& operator=(AssetTable&&) = default;

  // Adds a file whose compressed bytes live elsewhere for the table's whole life
  // (the embedded blob).
  void insert(std::string path, std::span<const std::uint8_t> compressed, std::size_t plain_size);
  // Adds a file whose compressed bytes the table keeps itself.
  void insert_owned(std::string path, std::vector<std::uint8_t> compressed, std::size_t plain_size);

  void add_global_script_hash(std::string hash);
  void add_page_script_hash(std::string page, std::string hash);
  void set_nonce_placeholders(std::string script, std::string style);

  std::optional<StoredFile> find(std::string_view path) const;
  std::vector<std::string> paths() const;
  std::size_t size() const { return entries_.size(); }

  const std::vector<std::string>& global_script_hashes() const { return global_hashes_; }
  const std::vector<std::string>& page_script_hashes(std::string_view page) const;
  const std::string& script_nonce_placeholder() const { return script_nonce_; }
  const std::string& style_nonce_placeholder() const { return style_nonce_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, StoredFile, Hash, std::equal_to<>> entries_;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> owned_;
  std::vector<std::string> global_hashes_;
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> page_hashes_;
  std::string script_nonce_;
  std::string style_nonce_;
};

}  // namespace vantrel::assets
