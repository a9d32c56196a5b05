// Loading bundles that fail at each step: a clear error, the library shut
// down if it was started, and nothing left loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Bundle.h"
#include "TempBundle.h"

namespace
{
namespace fs = std::filesystem;
using testbundle::MakeBundle;
using testbundle::TempDir;

// Valid metadata shared by all cases, so each failure comes from the shared object. The Executable
// value must match the path the test builds below.
const char* const kFakeInfo = "BundleIdentifier=com.example.fake\nExecutable=arch/Fake.so\n";

// The error is looked for as a part of the message, while entryCalls must equal the whole log, so
// an extra or a missing call fails the case.
struct LoadFailure
{
  const char* name;
  /** Shared object to place in the bundle (null: none; "text": a file that is not one). */
  const char* sharedObject;
  const char* error;
  const char* entryCalls;
};

class BundleLoadFailure : public testing::TestWithParam<LoadFailure>
{
};

TEST_P(BundleLoadFailure, LeavesNothingLoaded)
{
  const LoadFailure& param = GetParam();
  TempDir dir;
  const fs::path bundle = MakeBundle(dir, kFakeInfo);
  const fs::path object = bundle / "Contents" / "arch" / "Fake.so";
  // With no shared object even the arch folder is absent.
  if (param.sharedObject)
  {
    fs::create_directories(object.parent_path());
    if (std::string(param.sharedObject) == "text")
      testbundle::WriteFile(object, "not a shared object\n");
    else
      fs::copy_file(param.sharedObject, object);
  }
  const fs::path log = dir.Path() / "entry.log";
  // Set before Load because the library reads the variable at each entry call, and removed right
  // after it so that later tests do not log here.
  setenv("VARNEL_FAKE_BUNDLE_LOG", log.c_str(), 1);

  std::string error;
  EXPECT_EQ(host::Bundle::Load(bundle.string(), error), nullptr);
  unsetenv("VARNEL_FAKE_BUNDLE_LOG");
  EXPECT_NE(error.find(param.error), std::string::npos) << error;
  EXPECT_EQ(testbundle::ReadFile(log), param.entryCalls);
  if (fs::exists(object))
  {
    // RTLD_NOLOAD gives a handle only if the object is already mapped. The file is this test's own
    // copy in a fresh folder, so another test's library cannot be mistaken for it.
    EXPECT_EQ(dlopen(object.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

// The logs fix when the loader shuts down. After a failed ACFStartup there is no ACFShutdown;
// after a successful start followed by a failed or empty registration there is one. The first
// three cases fail before any entry is called, so their logs are empty.
INSTANTIATE_TEST_SUITE_P(
  Steps, BundleLoadFailure,
  testing::Values(
    LoadFailure{"NoSharedObject", nullptr, "cannot load", ""},
    LoadFailure{"NotASharedObject", "text", "is not an ELF shared object", ""},
    LoadFailure{"MissingEntryPoint", FAKE_BUNDLE_MISSING_ENTRY, "lacks the entry points ACFGetClassFactory", ""},
    LoadFailure{"OtherSDK", FAKE_BUNDLE_OLD_SDK, "built for SDK 0.x", "ACFGetSDKVersion\n"},
    LoadFailure{"StartupFails", FAKE_BUNDLE_STARTUP_FAILS, "failed to start (AAX result -20011)",
                "ACFGetSDKVersion\nACFStartup\n"},
    LoadFailure{"RegistrationFails", FAKE_BUNDLE_REGISTRATION_FAILS,
                "registration failed (AAX result -20013, 1 assertion report)",
                "ACFGetSDKVersion\nACFStartup\nACFRegisterPlugin\nACFShutdown\n"},
    LoadFailure{"NoEffect", FAKE_BUNDLE_NO_EFFECT, "registered no effect under its identifier com.example.fake",
                "ACFGetSDKVersion\nACFStartup\nACFRegisterPlugin\nACFShutdown\n"}),
  [](const testing::TestParamInfo<LoadFailure>& info) { return info.param.name; });
} // namespace
