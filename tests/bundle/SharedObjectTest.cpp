// The loader's look at a shared object before the dynamic loader maps it:
// copies of the real VARNEL.so, cut short or with one header field changed,
// are refused with the true reason in one line and nothing is loaded.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Bundle.h"
#include "TempBundle.h"

namespace
{
namespace fs = std::filesystem;

const std::string& RealSharedObject()
{
  static const std::string bytes = [] {
    host::BundleInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadBundleInfo(VARNEL_BUNDLE_PATH, info, error)) << error;
    return testbundle::ReadFile(fs::path(VARNEL_BUNDLE_PATH) / "Contents" / info.executable);
  }();
  return bytes;
}

/** A bundle in a temporary folder whose shared object is the given bytes. */
class BundleWithObject
{
public:
  explicit BundleWithObject(const std::string& bytes)
  : mBundle(testbundle::MakeBundle(mDir, "BundleIdentifier=com.tarnwick.VARNEL\nExecutable=x86_64-linux/VARNEL.so\n"))
  , mObject(mBundle / "Contents" / "x86_64-linux" / "VARNEL.so")
  {
    testbundle::WriteFile(mObject, bytes);
  }

  const fs::path& Object() const { return mObject; }

  /** Loads the bundle, expecting a refusal with nothing left loaded; returns the error. */
  std::string Refusal() const
  {
    std::string error;
    EXPECT_EQ(host::Bundle::Load(mBundle.string(), error), nullptr);
    EXPECT_EQ(dlopen(mObject.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    return error;
  }

  std::shared_ptr<host::Bundle> Load() const
  {
    std::string error;
    std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(mBundle.string(), error);
    EXPECT_NE(bundle, nullptr) << error;
    return bundle;
  }

private:
  testbundle::TempDir mDir;
  fs::path mBundle;
  fs::path mObject;
};

TEST(SharedObjectCheck, AnUntouchedCopyLoads)
{
  const BundleWithObject copy(RealSharedObject());
  const auto bundle = copy.Load();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Effect().Names().front(), "VARNEL");
}

// Before this check, the dynamic loader mapped the cut file and the process died of SIGBUS.
TEST(SharedObjectCheck, ACutFileIsRefusedAtEveryCut)
{
  const std::string& whole = RealSharedObject();
  const size_t cuts[] = {1,     63,     64,     500,    1024,   2000,   4096,   10000,  20000,  34000, 50000,
                         65536, 100000, 131072, 150000, 180000, 200000, 230000, 262144, 280000, 300000, whole.size() - 1};
  for (const size_t cut : cuts)
  {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    ASSERT_LT(cut, whole.size());
    const BundleWithObject copy(whole.substr(0, cut));
    const std::string error = copy.Refusal();
    if (cut < SELFMAG)
    {
      EXPECT_EQ(error, copy.Object().string() + " is not an ELF shared object");
      continue;
    }
    const std::string prefix = copy.Object().string() + " is truncated: ";
    const std::string suffix = " of a file of " + std::to_string(cut) + " bytes";
    ASSERT_EQ(error.rfind(prefix, 0), 0u) << error;
    ASSERT_GT(error.size(), suffix.size());
    EXPECT_EQ(error.substr(error.size() - suffix.size()), suffix) << error;
    // The part that ends beyond the cut, and where it ends.
    const size_t at = error.find(" ends at byte ");
    ASSERT_NE(at, std::string::npos) << error;
    EXPECT_GT(std::stoull(error.substr(at + 14)), cut) << error;
  }
}

struct HeaderPatch
{
  const char* name;
  size_t offset;
  std::string bytes;
  const char* reason;
};

std::string Bytes16(uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Bytes64(uint64_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

TEST(SharedObjectCheck, AForeignOrDamagedHeaderIsNamed)
{
  const HeaderPatch patches[] = {
    {"other architecture", offsetof(Elf64_Ehdr, e_machine), Bytes16(EM_AARCH64), "is built for AArch64, this host is x86-64"},
    {"32-bit x86", offsetof(Elf64_Ehdr, e_machine), Bytes16(EM_386), "is built for x86 (32-bit), this host is x86-64"},
    {"unknown machine", offsetof(Elf64_Ehdr, e_machine), Bytes16(9999), "is built for ELF machine 9999, this host is x86-64"},
    {"32-bit class", EI_CLASS, std::string(1, ELFCLASS32), "is built for 32-bit processors, this host is 64-bit"},
    {"big-endian", EI_DATA, std::string(1, ELFDATA2MSB), "is built for big-endian processors, this host is little-endian"},
    {"executable", offsetof(Elf64_Ehdr, e_type), Bytes16(ET_EXEC), "is not an ELF shared object (it is an executable)"},
    {"relocatable", offsetof(Elf64_Ehdr, e_type), Bytes16(ET_REL), "is not an ELF shared object (it is a relocatable object)"},
    {"not ELF", 0, "\x7f" "ELG", "is not an ELF shared object"},
    {"unknown class", EI_CLASS, std::string(1, '\x07'), "has a damaged ELF header (class 7, byte order 1)"},
    {"program header size", offsetof(Elf64_Ehdr, e_phentsize), Bytes16(32), "has a damaged ELF header"},
    {"no program headers", offsetof(Elf64_Ehdr, e_phnum), Bytes16(0), "has a damaged ELF header"},
    {"program headers far away", offsetof(Elf64_Ehdr, e_phoff), Bytes64(1ull << 40),
     "is truncated: its program header table ends at byte 1099511628336 of a file of"},
    {"program headers past any file", offsetof(Elf64_Ehdr, e_phoff), Bytes64(~0ull),
     "has a damaged ELF header (program headers beyond any file)"},
    {"section headers far away", offsetof(Elf64_Ehdr, e_shoff), Bytes64(1ull << 40),
     "is truncated: its section header table ends at byte"},
  };
  const std::string& whole = RealSharedObject();
  for (const HeaderPatch& patch : patches)
  {
    SCOPED_TRACE(patch.name);
    std::string bytes = whole;
    bytes.replace(patch.offset, patch.bytes.size(), patch.bytes);
    const BundleWithObject copy(bytes);
    EXPECT_EQ(copy.Refusal().rfind(copy.Object().string() + " " + patch.reason, 0), 0u) << copy.Refusal();
  }
}

TEST(SharedObjectCheck, ALoadableSegmentPastTheEndIsNamed)
{
  // Stretch the first loadable segment beyond the file, as a cut inside it would.
  std::string bytes = RealSharedObject();
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (size_t i = 0; i < header.e_phnum; ++i)
  {
    Elf64_Phdr segment;
    const size_t at = header.e_phoff + i * sizeof segment;
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    if (segment.p_type != PT_LOAD) continue;
    segment.p_filesz = segment.p_memsz = bytes.size() - segment.p_offset + 1;
    std::memcpy(bytes.data() + at, &segment, sizeof segment);
    break;
  }
  const BundleWithObject copy(bytes);
  EXPECT_EQ(copy.Refusal(), copy.Object().string() + " is truncated: a loadable segment ends at byte " +
                              std::to_string(bytes.size() + 1) + " of a file of " + std::to_string(bytes.size()) +
                              " bytes");
}

TEST(SharedObjectCheck, AFileThatIsNoELFObjectIsNamed)
{
  for (const std::string& text : {std::string(), std::string("not a shared object\n"), std::string(4096, '\0')})
  {
    SCOPED_TRACE(text.size());
    const BundleWithObject copy(text);
    EXPECT_EQ(copy.Refusal(), copy.Object().string() + " is not an ELF shared object");
  }
}
} // namespace
