#pragma once
// The identifiers a report gives a native module, both from its GNU build id: the code id
// (the build id in lower-case hex) and the debug id (its first 16 bytes, zero-padded, read as a
// GUID whose first three fields are little-endian; age 0).
#include <cstdint>
#include <span>
#include <string>

namespace vantrel::minidump {

std::string code_id_from_build_id(std::span<const std::uint8_t> build_id);
std::string debug_id_from_build_id(std::span<const std::uint8_t> build_id);

}  // namespace vantrel::minidump
