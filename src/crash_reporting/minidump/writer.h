#pragma once
// Encodes a dump's content into the bytes of a minidump file.
#include <cstdint>
#include <vector>

#include "crash_reporting/minidump/dump_content.h"

namespace vantrel::minidump {

std::vector<std::uint8_t> encode_minidump(const DumpContent& content);

}  // namespace vantrel::minidump
