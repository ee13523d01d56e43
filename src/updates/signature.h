#pragma once
// Release signatures in the minisign format: Ed25519 over the BLAKE2b-512 hash of the file,
// and a second Ed25519 signature over the first one and the trusted comment, so the comment
// (which names the release's version) cannot be changed either.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "window_shell/result.h"

namespace vantrel::updates {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// `text`: the Base64 text of a two-line public-key file (a comment line, then the key line).
Result<PublicKey> parse_public_key(std::string_view text);

// Verifies `file` against `signature`, the Base64 text of a signature file (untrusted comment,
// signature, trusted comment, global signature). Answers the trusted comment.
Result<std::string> verify_signature(std::span<const std::uint8_t> file, std::string_view signature,
                                     const PublicKey& key);

// The value of the field "version:" of a trusted comment (fields are separated by white
// space), or empty when it has none.
std::string signed_version(std::string_view trusted_comment);

}  // namespace vantrel::updates
