/*
 * Maps each path to a view of its compressed bytes and their unpacked length, beside the hash
 * lists and placeholders. Both ways of inserting end in the same map, which never owns bytes;
 * buffers the table keeps itself sit in a separate list. Nothing here locks.
 */
#include "assets/asset_table.h"

#include <algorithm>

namespace vantrel::assets {

void AssetTable::insert(std::string path, std::span<const std::uint8_t> compressed, std::size_t plain_size) {
  // A path inserted again replaces its earlier entry.
  entries_.insert_or_assign(std::move(path), StoredFile{compressed, plain_size});
}

void AssetTable::insert_owned(std::string path, std::vector<std::uint8_t> compressed, std::size_t plain_size) {
  // The bytes stay at one heap address while owned_ grows or the table is moved, so the span
  // stored below remains valid. A replaced entry's buffer also stays here.
  owned_.push_back(std::make_unique<std::vector<std::uint8_t>>(std::move(compressed)));
  const auto& bytes = *owned_.back();
  insert(std::move(path), std::span<const std::uint8_t>(bytes.data(), bytes.size()), plain_size);
}

void AssetTable::add_global_script_hash(std::string hash) { global_hashes_.push_back(std::move(hash)); }

void AssetTable::add_page_script_hash(std::string page, std::string hash) {
  page_hashes_[std::move(page)].push_back(std::move(hash));
}

void AssetTable::set_nonce_placeholders(std::string script, std::string style) {
  script_nonce_ = std::move(script);
  style_nonce_ = std::move(style);
}

std::optional<StoredFile> AssetTable::find(std::string_view path) const {
  auto it = entries_.find(path);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> AssetTable::paths() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [path, bytes] : entries_) out.push_back(path);
  std::sort(out.begin(), out.end());
  return out;
}

const std::vector<std::string>& AssetTable::page_script_hashes(std::string_view page) const {
  // Shared by every page without hashes, so the returned reference never dangles.
  static const std::vector<std::string> none;
  auto it = page_hashes_.find(page);
  return it == page_hashes_.end() ? none : it->second;
}

}  // namespace vantrel::assets
