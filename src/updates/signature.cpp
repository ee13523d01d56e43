/*
 * Decodes minisign keys and signatures and checks a file against them with libsodium. Both formats
 * are Base64 text around a small text file whose lines hold further Base64, so from_base64 is
 * applied twice with lines in between. verify_signature first checks the file's hash and then the
 * comment, and returns the comment only when both hold; signed_version then picks the version out
 * of it. The line views point into the decoded bytes, which must stay alive while the views are
 * used.
 */
#include "updates/signature.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

#include "updates/messages.h"

namespace vantrel::updates {

namespace {

constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;  // 64

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Four characters give at most three bytes, and the extra 3 cover an incomplete last group: 56
  // characters reserve 45 bytes for the 42 of a key line.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Line breaks are skipped. Because end is passed, libsodium may stop early at a foreign
  // character without an error, so the comparison with the end of the text is what rejects
  // trailing rubbish.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), "\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  // A final line break adds no empty line: "a\nb\n" gives two lines, as "a\nb" does. The exact
  // line counts demanded below rely on this.
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool sodium_ready() {
  // sodium_init answers 0 at first, 1 when already started and -1 on failure, so both 0 and 1
  // count as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  auto file = from_base64(text);
  if (!file) return fail(text::kBadPublicKey);
  auto ls = lines(as_text(*file));
  if (ls.size() != 2 || !ls[0].starts_with("untrusted comment:")) return fail(text::kBadPublicKey);
  auto raw = from_base64(ls[1]);
  // Algorithm "Ed", key id, key.
  if (!raw || raw->size() != 2 + 8 + 32 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return fail(text::kBadPublicKey);
  PublicKey key;
  // The 42 bytes are laid out as 2 for the algorithm, 8 for the key id from offset 2, and 32 for
  // the key from offset 10.
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<std::string> verify_signature(std::span<const std::uint8_t> file, std::string_view signature,
                                     const PublicKey& key) {
  if (!sodium_ready()) return fail(text::kBadSignature);
  auto decoded = from_base64(signature);
  if (!decoded) return fail(text::kBadSignature);
  auto ls = lines(as_text(*decoded));
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (ls.size() != 4 || !ls[0].starts_with("untrusted comment:") || !ls[2].starts_with(kTrusted)) {
    return fail(text::kBadSignature);
  }
  auto sig = from_base64(ls[1]);
  auto global = from_base64(ls[3]);
  // Only the hashed form ("ED"): the file is signed through its BLAKE2b-512 hash.
  if (!sig || sig->size() != 2 + 8 + kSignatureBytes || (*sig)[0] != 'E' || (*sig)[1] != 'D' || !global ||
      global->size() != kSignatureBytes) {
    return fail(text::kBadSignature);
  }
  // The key id is no secret and proves nothing by itself; it sorts out signatures made with
  // another key before the file is hashed.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) return fail(text::kBadSignature);

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), file.data(), file.size(), nullptr, 0);
  const std::uint8_t* file_sig = sig->data() + 10;
  // The signature covers the 64-byte hash, not the file's bytes, so the hash size and kind must
  // match those used for signing.
  if (crypto_sign_verify_detached(file_sig, hash.data(), hash.size(), key.key.data()) != 0) {
    return fail(text::kBadSignature);
  }
  const std::string_view comment = ls[2].substr(kTrusted.size());
  // The second signature covers the 64 bytes of the first, followed by the comment without its
  // "trusted comment: " prefix. This ties the comment to this one file; a comment taken from
  // another release fails.
  std::vector<std::uint8_t> signed_part(file_sig, file_sig + kSignatureBytes);
  signed_part.insert(signed_part.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_part.data(), signed_part.size(), key.key.data()) != 0) {
    return fail(text::kBadSignature);
  }
  return std::string(comment);
}

std::string signed_version(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  std::size_t i = 0;
  while (i < comment.size()) {
    while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < comment.size() && comment[end] != ' ' && comment[end] != '\t') ++end;
    std::string_view field = comment.substr(i, end - i);
    // The first matching field wins: "timestamp:5 version:3.1.0" gives "3.1.0". The name must open
    // the field, so "xversion:1" does not match.
    if (field.starts_with(kField)) return std::string(field.substr(kField.size()));
    i = end;
  }
  return {};
}

}  // namespace vantrel::updates
