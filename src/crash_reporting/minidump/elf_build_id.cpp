/*
 * Finds the GNU build id of a loaded ELF image by reading the image's own headers through a
 * caller-supplied memory reader. elf_build_id checks the ELF header, loads the program headers,
 * works out the load bias and passes the note segments one by one to build_id_in_notes until one
 * yields an id. Sizes taken from the image are bounded before a buffer is allocated from them.
 */
#include "crash_reporting/minidump/elf_build_id.h"

#include <elf.h>

#include <cstring>

namespace vantrel::minidump {

namespace {

constexpr std::size_t kMaxProgramHeaders = 256;
constexpr std::size_t kMaxNoteSize = 64 * 1024;
constexpr std::size_t kMaxBuildId = 64;

std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

std::vector<std::uint8_t> build_id_in_notes(std::span<const std::uint8_t> notes) {
  std::size_t at = 0;
  // The check on name and desc below runs before each advance, so at never passes the end and this
  // subtraction cannot wrap. A note with a 4-byte name and a 20-byte id takes 12 + 4 + 20 = 36
  // bytes.
  while (notes.size() - at >= sizeof(Elf64_Nhdr)) {
    Elf64_Nhdr note;
    std::memcpy(&note, notes.data() + at, sizeof note);
    at += sizeof note;
    std::size_t name = align4(note.n_namesz), desc = align4(note.n_descsz);
    if (name > notes.size() - at || desc > notes.size() - at - name) break;
    bool gnu = note.n_namesz == 4 && std::memcmp(notes.data() + at, "GNU", 4) == 0;
    if (gnu && note.n_type == NT_GNU_BUILD_ID && note.n_descsz > 0 && note.n_descsz <= kMaxBuildId) {
      auto* d = notes.data() + at + name;
      return {d, d + note.n_descsz};
    }
    at += name + desc;
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> elf_build_id(const ReadMemory& read, std::uint64_t base) {
  Elf64_Ehdr header;
  if (!read(base, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
      header.e_phnum > kMaxProgramHeaders || header.e_phoff > UINT32_MAX)
    return std::nullopt;
  std::vector<Elf64_Phdr> headers(header.e_phnum);
  if (!read(base + header.e_phoff, headers.data(), headers.size() * sizeof(Elf64_Phdr))) return std::nullopt;

  // The load bias: where the first loadable segment sits against the address it was linked at.
  std::uint64_t first_load = UINT64_MAX;
  for (const auto& p : headers)
    if (p.p_type == PT_LOAD && p.p_vaddr < first_load) first_load = p.p_vaddr & ~std::uint64_t{0xfff};
  if (first_load == UINT64_MAX) return std::nullopt;
  // An image linked at 0x400000 and loaded there has bias 0; one linked at 0 has a bias equal to
  // base. If base is the smaller value the difference wraps, and adding p_vaddr wraps it back.
  std::uint64_t bias = base - first_load;

  for (const auto& p : headers) {
    if (p.p_type != PT_NOTE || p.p_memsz == 0 || p.p_memsz > kMaxNoteSize) continue;
    std::vector<std::uint8_t> notes(p.p_memsz);
    if (!read(bias + p.p_vaddr, notes.data(), notes.size())) continue;
    auto id = build_id_in_notes(notes);
    if (!id.empty()) return id;
  }
  return std::vector<std::uint8_t>{};
}

}  // namespace vantrel::minidump
