/*
 * Describes the ELF objects loaded in this process, in the form an error event lists them.
 * `debug_images` passes its vector through `dl_iterate_phdr`, which calls `add_image` for one
 * loaded object after another. That callback works from the program headers already in memory:
 * load segments give the address range, note segments the build ID.
 */
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "crash_reporting/client.h"
#include "crash_reporting/minidump/elf_build_id.h"
#include "crash_reporting/minidump/module_ids.h"

namespace vantrel::crash_reporting {

namespace {

#if defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "arm64";
#else
constexpr const char* kArch = "unknown";
#endif

std::string address(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::vector<std::uint8_t> build_id(const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    // `p_vaddr` is relative to the load bias, so `dlpi_addr` is added to reach the mapped notes.
    // The first note segment that yields an ID wins.
    auto id =
        minidump::build_id_in_notes({reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz});
    if (!id.empty()) return id;
  }
  return {};
}

std::string own_executable() {
  char path[4096];
  // `readlink` writes no terminator, so the string is built from the returned length.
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
  // Starting from the extremes lets the first load segment set both ends; with no load segment
  // `high` stays below `low` and the image is skipped. Segments at 0x1000 (size 0x800) and 0x3000
  // (size 0x500) give 0x1000 to 0x3500, a size of 0x2500.
  ElfW(Addr) low = ~ElfW(Addr)(0), high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    low = std::min(low, ph.p_vaddr);
    high = std::max(high, ph.p_vaddr + ph.p_memsz);
  }
  // Zero tells `dl_iterate_phdr` to carry on; another value would end the walk and lose the
  // remaining images.
  if (high <= low) return 0;
  auto id = build_id(info);
  Event image;
  image["type"] = "symbolic";
  image["code_file"] = name;
  image["debug_id"] = minidump::debug_id_from_build_id(id);
  if (!id.empty()) image["code_id"] = minidump::code_id_from_build_id(id);
  image["arch"] = kArch;
  // This is the run-time address, while `image_vmaddr` is the linked one: a bias of 0x50000 and a
  // `low` of 0x1000 give 0x51000 and 0x1000.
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
