/*
 * Decides whether a file can be handed to the dynamic loader, by reading its ELF header and
 * program headers without mapping it. The checks run from the first bytes outwards, and each makes
 * the next one meaningful: magic, class, byte order, full header, type, machine, then the tables
 * and segments. The first failure sets the problem text and ends the check. On success the problem
 * text is left as it was.
 */
#include "SharedObjectCheck.h"

#include <elf.h>

#include <cstring>
#include <vector>

namespace host
{
namespace
{
#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint16_t kHostMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kHostMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t kHostMachine = EM_S390;
#else
#error "the shared-object check knows no ELF machine number for this processor"
#endif
// The header and tables are read straight into Elf64 structures, which fit 64-bit files only.
static_assert(sizeof(void*) == 8, "the shared-object check reads 64-bit ELF files only");

constexpr unsigned char kHostByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

std::string MachineName(uint16_t machine)
{
  switch (machine)
  {
    case EM_X86_64: return "x86-64";
    case EM_386: return "x86 (32-bit)";
    case EM_AARCH64: return "AArch64";
    case EM_ARM: return "32-bit ARM";
    case EM_RISCV: return "RISC-V";
    case EM_PPC64: return "64-bit PowerPC";
    case EM_PPC: return "32-bit PowerPC";
    case EM_S390: return "S/390";
    case EM_MIPS: return "MIPS";
    case EM_SPARCV9: return "SPARC V9";
    case 258: return "LoongArch";
    default: return "ELF machine " + std::to_string(machine);
  }
}

const char* ByteOrderName(unsigned char order) { return order == ELFDATA2LSB ? "little-endian" : "big-endian"; }

const char* TypeName(uint16_t type)
{
  switch (type)
  {
    case ET_EXEC: return "an executable";
    case ET_REL: return "a relocatable object";
    case ET_CORE: return "a core dump";
    // ET_DYN has no case here because the caller asks only about files of another type.
    default: return "of an unknown ELF type";
  }
}

std::string Truncated(const char* what, uint64_t end, uint64_t size)
{
  return std::string("is truncated: ") + what + " ends at byte " + std::to_string(end) + " of a file of " +
         std::to_string(size) + " bytes";
}

/** The end of count records of entrySize bytes from offset; false if that overflows. */
bool TableEnd(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t& end)
{
  const uint64_t length = count * entrySize; // both below 2^16: no overflow
  // Compares by subtraction, as offset + length could wrap round. Eleven 56-byte entries from
  // offset 64 end at 64 + 616 = 680.
  if (offset > UINT64_MAX - length) return false;
  end = offset + length;
  return true;
}
} // namespace

bool CheckSharedObject(const RegularFile& file, std::string& problem)
{
  const uint64_t size = file.Size();
  Elf64_Ehdr header{};
  // A short file is no error yet: the bytes that did arrive decide which message fits, and the
  // rest of the header stays zero.
  const ssize_t got = file.ReadAt(&header, sizeof header, 0);
  if (got < 0)
  {
    problem = "cannot be read";
    return false;
  }
  const auto have = static_cast<uint64_t>(got);
  // Fewer than 4 bytes cannot hold the magic, so such a file is called foreign and not truncated.
  if (have < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
  {
    problem = "is not an ELF shared object";
    return false;
  }
  // EI_DATA is index 5, so at least 6 bytes are needed before class and byte order can be judged.
  if (have <= EI_DATA)
  {
    problem = Truncated("its ELF header", sizeof header, size);
    return false;
  }
  const unsigned char elfClass = header.e_ident[EI_CLASS];
  const unsigned char byteOrder = header.e_ident[EI_DATA];
  // Split from the damage test below so that a valid 32-bit file gets a message of its own.
  if (elfClass == ELFCLASS32)
  {
    problem = "is built for 32-bit processors, this host is 64-bit";
    return false;
  }
  if (elfClass != ELFCLASS64 || (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB))
  {
    problem = "has a damaged ELF header (class " + std::to_string(elfClass) + ", byte order " +
              std::to_string(byteOrder) + ")";
    return false;
  }
  // Must come before any field wider than a byte is used: in the other byte order ET_DYN, 3, would
  // read as 768.
  if (byteOrder != kHostByteOrder)
  {
    problem = std::string("is built for ") + ByteOrderName(byteOrder) + " processors, this host is " +
              ByteOrderName(kHostByteOrder);
    return false;
  }
  // Left until the class is known, since the size compared is that of the 64-bit header.
  if (have < sizeof header)
  {
    problem = Truncated("its ELF header", sizeof header, size);
    return false;
  }
  if (header.e_type != ET_DYN)
  {
    problem = std::string("is not an ELF shared object (it is ") + TypeName(header.e_type) + ")";
    return false;
  }
  if (header.e_machine != kHostMachine)
  {
    problem = "is built for " + MachineName(header.e_machine) + ", this host is " + MachineName(kHostMachine);
    return false;
  }
  // PN_XNUM marks a program header count kept elsewhere; refusing it lets e_phnum be used below as
  // the real count. The section entry size matters only when there is a section table with a
  // count.
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT ||
      header.e_ehsize != sizeof(Elf64_Ehdr) || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff == 0 ||
      header.e_phnum == 0 || header.e_phnum == PN_XNUM ||
      (header.e_shoff != 0 && header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr)))
  {
    problem = "has a damaged ELF header";
    return false;
  }

  uint64_t end = 0;
  if (!TableEnd(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), end))
  {
    problem = "has a damaged ELF header (program headers beyond any file)";
    return false;
  }
  // A table that ends exactly at the end of the file is accepted.
  if (end > size)
  {
    problem = Truncated("its program header table", end, size);
    return false;
  }
  // The count is below 65535 and the table is known to lie within the file, so this allocation
  // stays under 4 MB.
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const size_t tableBytes = segments.size() * sizeof(Elf64_Phdr);
  if (file.ReadAt(segments.data(), tableBytes, header.e_phoff) != static_cast<ssize_t>(tableBytes))
  {
    problem = "cannot be read";
    return false;
  }
  bool anyLoadable = false;
  for (const Elf64_Phdr& segment : segments)
  {
    if (segment.p_type != PT_LOAD) continue;
    anyLoadable = true;
    // A segment may take more memory than file bytes, the rest being zero-filled, but not fewer.
    // The second test ensures that the sum below cannot wrap.
    if (segment.p_filesz > segment.p_memsz || segment.p_offset > UINT64_MAX - segment.p_filesz)
    {
      problem = "has a damaged loadable segment";
      return false;
    }
    // A segment at offset 4096 with 8192 file bytes ends at 12288, so a file of 12000 bytes is
    // reported as truncated.
    if (segment.p_offset + segment.p_filesz > size)
    {
      problem = Truncated("a loadable segment", segment.p_offset + segment.p_filesz, size);
      return false;
    }
  }
  if (!anyLoadable)
  {
    problem = "has no loadable segments";
    return false;
  }

  // The dynamic loader needs no section headers, but a table that runs past the end shows a cut file.
  if (header.e_shoff != 0)
  {
    const uint64_t count = header.e_shnum != 0 ? header.e_shnum : 1; // 0: the count sits in the first entry
    if (!TableEnd(header.e_shoff, count, sizeof(Elf64_Shdr), end))
    {
      problem = "has a damaged ELF header (section headers beyond any file)";
      return false;
    }
    if (end > size)
    {
      problem = Truncated("its section header table", end, size);
      return false;
    }
  }
  return true;
}
} // namespace host
