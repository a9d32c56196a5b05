// Reading a bundle's metadata file.
#include <gtest/gtest.h>

#include "Bundle.h"
#include "HostErrorOf.h"
#include "TempBundle.h"

namespace
{
using testbundle::MakeBundle;
using testbundle::TempDir;
using testsupport::HostErrorOf;

// One metadata text holds a comment, an empty line, spaces around a key and its value, a CRLF
// ending and an unknown key, so a single read covers each of them. " BundleIdentifier =
// com.example.fake \r" has to come out as "com.example.fake".
TEST(BundleInfo, ReadsTheFields)
{
  TempDir dir;
  const auto bundle = MakeBundle(dir, "# comment\n\n BundleIdentifier = com.example.fake \r\nBundleName=Fake\n"
                                      "BundleVersion=2.0.1\nExecutable=arch/Fake.so\nOther=ignored\n");
  const host::BundleInfo info = host::ReadBundleInfo(bundle.string());
  EXPECT_EQ(info.bundlePath, bundle.string());
  EXPECT_EQ(info.identifier, "com.example.fake");
  EXPECT_EQ(info.name, "Fake");
  EXPECT_EQ(info.version, "2.0.1");
  // The executable stays as written, relative to the bundle's Contents folder; joining the two is
  // left to the code that opens it.
  EXPECT_EQ(info.executable, "arch/Fake.so");
}

TEST(BundleInfo, RefusesUnusableMetadata)
{
  struct Case
  {
    const char* name;
    std::string info;
    const char* error;
  };
  // Apart from the fault under test the entries are well formed. "a/../../b.so" enters a, returns,
  // then climbs one level above its start. The 70000 '#' characters form one comment line after
  // valid fields, so only the size can cause that refusal.
  const Case cases[] = {
    {"no identifier", "Executable=a/b.so\n", "BundleIdentifier"},
    {"empty identifier", "BundleIdentifier=\nExecutable=a/b.so\n", "BundleIdentifier"},
    {"no executable", "BundleIdentifier=x\n", "Executable"},
    {"absolute executable", "BundleIdentifier=x\nExecutable=/usr/lib/libc.so.6\n", "Executable"},
    {"executable outside", "BundleIdentifier=x\nExecutable=a/../../b.so\n", "Executable"},
    {"line without equals", "BundleIdentifier=x\nExecutable a/b.so\n", "without '='"},
    {"too large", "BundleIdentifier=x\nExecutable=a/b.so\n" + std::string(70000, '#'), "too large"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The bundle is made in a folder of its own for each case, so no metadata is left over from
    // the one before.
    const std::string error = HostErrorOf([&] { host::ReadBundleInfo(MakeBundle(dir, c.info).string()); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(BundleInfo, NamesAMissingBundleOrMetadata)
{
  TempDir dir;
  const std::string absent = (dir.Path() / "absent.aaxplugin").string();
  EXPECT_EQ(HostErrorOf([&] { host::ReadBundleInfo(absent); }), "no bundle at " + absent);
  // The temporary folder exists but holds no metadata, which must read differently from a path
  // with nothing at it.
  const std::string notBundle = HostErrorOf([&] { host::ReadBundleInfo(dir.Path().string()); });
  EXPECT_NE(notBundle.find("not a plug-in bundle"), std::string::npos) << notBundle;
}

// A program in the build tree finds the build's bundle first; the installed place is the other.
TEST(BundleInfo, DefaultBundleSitsNextToTheProgramsFolder)
{
  const std::filesystem::path path = host::DefaultBundlePath();
  EXPECT_EQ(path.filename(), "VARNEL.aaxplugin");
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // For a program at build/tests/prog the bundle is expected at build/VARNEL.aaxplugin. Both sides
  // are canonicalised so that a symlink or ".." in either path does not matter.
  EXPECT_EQ(std::filesystem::weakly_canonical(path.parent_path()),
            std::filesystem::weakly_canonical(exe.parent_path().parent_path()));
  const host::BundlePlaces places = host::DefaultBundlePlaces();
  EXPECT_EQ(places.built, path.string());
  EXPECT_NE(places.installed, places.built);
  EXPECT_EQ(std::filesystem::path(places.installed).filename(), "VARNEL.aaxplugin");
}
} // namespace
