#pragma once
// The crash reason as text: the signal's name and, when the kernel gave one, its sub-code's
// name, for example "SIGSEGV / SEGV_MAPERR".
#include <cstdint>
#include <string>

namespace vantrel::minidump {

std::string crash_reason(std::uint32_t signal, std::uint32_t code);

}  // namespace vantrel::minidump
