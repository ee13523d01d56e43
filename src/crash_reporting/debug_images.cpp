#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "crash_reporting/client.h"

namespace vantrel::crash_reporting {

namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "arm64";
#else
constexpr const char* kArch = "unknown";
#endif

std::string hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string address(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The debug id of an ELF image: the first 16 bytes of its build-id (zero-padded) read as a GUID
// whose first three fields are little-endian.
std::string debug_id_of(const std::string& build_id_bytes) {
  unsigned char b[16] = {};
  std::memcpy(b, build_id_bytes.data(), std::min<std::size_t>(16, build_id_bytes.size()));
  unsigned char g[16] = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                         b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
  std::string h = hex(g, 16);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string build_id(const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
    auto* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      auto* name = p + sizeof(ElfW(Nhdr));
      auto* desc = name + ((note->n_namesz + 3) & ~3u);
      if (desc + note->n_descsz > end) break;
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        return std::string(reinterpret_cast<const char*>(desc), note->n_descsz);
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return {};
}

std::string own_executable() {
  char path[4096];
  auto n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

int add_image(dl_phdr_info* info, size_t, void* data) {
  auto& images = *static_cast<std::vector<Event>*>(data);
  std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.empty()) {
    if (!images.empty()) return 0;  // only the first nameless entry is the executable itself
    name = own_executable();
  }
  ElfW(Addr) low = ~ElfW(Addr)(0), high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    low = std::min(low, ph.p_vaddr);
    high = std::max(high, ph.p_vaddr + ph.p_memsz);
  }
  if (high <= low) return 0;
  auto id = build_id(info);
  Event image;
  image["type"] = "symbolic";
  image["code_file"] = name;
  image["debug_id"] = debug_id_of(id);
  if (!id.empty()) image["code_id"] = hex(reinterpret_cast<const unsigned char*>(id.data()), id.size());
  image["arch"] = kArch;
  image["image_addr"] = address(info->dlpi_addr + low);
  image["image_size"] = high - low;
  image["image_vmaddr"] = address(low);
  images.push_back(std::move(image));
  return 0;
}

}  // namespace

std::vector<Event> debug_images() {
  std::vector<Event> images;
  dl_iterate_phdr(add_image, &images);
  return images;
}

}  // namespace vantrel::crash_reporting
