// The built VARNEL bundle, loaded through dlopen and its entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AAX_IEffectGUI.h"
#include "AAX_StemFormats.h"
#include "Bundle.h"
#include "BundleGUI.h"
#include "BundleInstance.h"
#include "HostedInstance.h"
#include "LinkedInstance.h"
#include "VARNEL.h"

namespace
{
namespace fs = std::filesystem;

// Uses EXPECT because an ASSERT cannot return from a function with a result. The caller may
// therefore get null and has to check it before use.
std::shared_ptr<host::Bundle> LoadVarnel()
{
  std::string error;
  std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
  EXPECT_NE(bundle, nullptr) << error;
  return bundle;
}

// Resolved to a canonical path so that it compares equal to what FileOf returns for an address in
// the library.
fs::path SharedObject(const host::Bundle& bundle)
{
  return fs::weakly_canonical(fs::path(bundle.Info().bundlePath) / "Contents" / bundle.Info().executable);
}

// A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back at once.
// Otherwise the question itself would keep the library mapped and the later checks for unloading
// would fail.
bool IsLoaded(const fs::path& object)
{
  void* handle = dlopen(object.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

/** The file that holds an address's code or data. */
fs::path FileOf(const void* address)
{
  // dladdr returns 0 for an address in no loaded object; the empty path then matches no library.
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  return fs::weakly_canonical(info.dli_fname);
}

// The parameter accepts exactly four characters and the terminator, so an identifier of another
// length does not compile.
AAX_CPropertyValue Code(const char (&text)[5]) { return static_cast<AAX_CPropertyValue>(AAX_FourCC(text)); }

TEST(VarnelBundle, RegistersItsDescription)
{
  const auto bundle = LoadVarnel();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Info().identifier, "com.tarnwick.VARNEL");
  EXPECT_EQ(bundle->SDKVersion(), AAX_SDK_VERSION);
  EXPECT_TRUE(bundle->AssertReports().empty());

  const host::HostCollection& collection = bundle->Collection();
  // The size is asserted first because the lines below index element 0; its identifier must be the
  // one from the metadata.
  ASSERT_EQ(collection.Effects().size(), 1u);
  EXPECT_EQ(collection.Effects()[0].identifier, bundle->Info().identifier);
  EXPECT_EQ(collection.ManufacturerName(), "Tarnwick");
  EXPECT_EQ(collection.PackageVersion(), 0x00010100u);
  EXPECT_EQ(collection.PackageNames(), (std::vector<std::string>{"VARNEL", "VRL1"}));

  const host::HostEffectDescriptor& effect = bundle->Effect();
  EXPECT_EQ(effect.Names(), (std::vector<std::string>{"VARNEL", "VRL1"}));
  EXPECT_EQ(effect.Categories(), (std::vector<uint32_t>{2}));
  EXPECT_NE(effect.ProcPtr(AAX_eProcPtrID_Create_EffectParameters), nullptr);
  EXPECT_NE(effect.ProcPtr(AAX_eProcPtrID_Create_EffectGUI), nullptr);

  ASSERT_EQ(effect.Components().size(), 2u);
  // The order matters: component 0 is the mono one and component 1 the stereo one, each with its
  // own pair of identifiers.
  const struct
  {
    AAX_CPropertyValue nativeID, audioSuiteID, stemFormat;
  } expected[] = {{Code("IEF1"), Code("IEA1"), AAX_eStemFormat_Mono}, {Code("IEF2"), Code("IEA2"), AAX_eStemFormat_Stereo}};
  for (size_t i = 0; i < 2; ++i)
  {
    const host::HostComponentDescriptor& component = *effect.Components()[i];
    EXPECT_EQ(component.Property(AAX_eProperty_PlugInID_Native), expected[i].nativeID);
    EXPECT_EQ(component.Property(AAX_eProperty_PlugInID_AudioSuite), expected[i].audioSuiteID);
    EXPECT_EQ(component.Property(AAX_eProperty_InputStemFormat), expected[i].stemFormat);
    EXPECT_EQ(component.Property(AAX_eProperty_OutputStemFormat), expected[i].stemFormat);
    EXPECT_EQ(component.Property(AAX_eProperty_SupportsSideChainInput), 1);
    EXPECT_NE(component.SideChainInField(), host::HostComponentDescriptor::kNoField);
    EXPECT_TRUE(component.IsComplete());
    // This program also links the plug-in, so a procedure could resolve to that copy. The address
    // must lie in the bundle's own file.
    EXPECT_EQ(FileOf(reinterpret_cast<const void*>(component.ProcessProc())), SharedObject(*bundle));
  }
  for (const auto& [kind, proc] : effect.ProcPtrs())
    EXPECT_EQ(FileOf(reinterpret_cast<const void*>(proc)), SharedObject(*bundle)) << kind;
}

TEST(VarnelBundle, ExportsOnlyTheEntryPoints)
{
  const auto bundle = LoadVarnel();
  ASSERT_NE(bundle, nullptr);
  // Lists the dynamic symbols the library defines, without those it imports. The quotes keep a
  // path with spaces in one piece, and nm's own messages are dropped.
  const std::string command = "nm -D --defined-only '" + SharedObject(*bundle).string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe))
  {
    char type = 0;
    char name[900] = {};
    unsigned long long address = 0;
    // A line such as "0000000000001139 T ACFStartup" gives an address, the type T and the name; a
    // line without all three is passed over. The width 899 leaves room for the terminator in name.
    // Absolute symbols, type A, are not counted as exports.
    if (std::sscanf(line, "%llx %c %899s", &address, &type, name) == 3 && type != 'A') exported.insert(name);
  }
  // The exit status is known only once the output has been read and the pipe closed. If the shell
  // finds no nm it ends with a nonzero status, and the test is skipped instead of comparing an
  // empty set.
  if (pclose(pipe) != 0) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(exported, (std::set<std::string>{"ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                                             "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown", "ACFStartup"}));
}

// The values are parameter names with their settings, applied in the listed order to both
// instances after Initialize.
struct RenderCase
{
  const char* name;
  host::Layout layout;
  bool sideChain;
  std::vector<std::pair<const char*, double>> values;
};

class VarnelBundleRender : public testing::TestWithParam<RenderCase>
{
};

// The instance the bundle created renders exactly what the linked plug-in renders.
TEST_P(VarnelBundleRender, MatchesTheLinkedPlugin)
{
  const RenderCase& param = GetParam();
  const auto bundle = LoadVarnel();
  ASSERT_NE(bundle, nullptr);
  std::unique_ptr<host::HostedInstance> loaded = host::CreateBundleInstance(bundle);
  testsupport::LinkedInstance linked;
  // The loaded instance's code is the bundle's, not this program's copy of the plug-in.
  EXPECT_EQ(FileOf(*reinterpret_cast<void**>(loaded->Effect())), SharedObject(*bundle));
  // The first word of a polymorphic object is its vtable pointer in the C++ ABI used on Linux, and
  // the vtable lies in the file whose code the object runs. Without this pair of checks the
  // comparison below could be the linked plug-in against itself.
  EXPECT_NE(FileOf(*reinterpret_cast<void**>(linked.Effect())), SharedObject(*bundle));

  constexpr double kRate = 48000.0;
  // Both instances go through the same calls with the same arguments, so any difference in their
  // output comes from the code behind them.
  for (host::HostedInstance* instance : {loaded.get(), static_cast<host::HostedInstance*>(&linked)})
  {
    ASSERT_EQ(instance->Initialize(param.layout, kRate, param.sideChain), AAX_SUCCESS);
    for (const auto& [name, value] : param.values) ASSERT_EQ(instance->SetValue(name, value), AAX_SUCCESS) << name;
  }

  // Input and output buffers exist for two channels in every case, but with a mono layout only the
  // first is compared.
  const int nChannels = param.layout == host::Layout::kMono ? 1 : 2;
  constexpr int kFrames = 300;
  // The first index of output selects the instance, 0 for the loaded and 1 for the linked one; the
  // second selects the channel.
  std::vector<float> input[2], sideChain(kFrames), output[2][2];
  for (int c = 0; c < 2; ++c)
  {
    input[c].resize(kFrames);
    output[0][c].assign(kFrames, 0.f);
    output[1][c].assign(kFrames, 0.f);
  }
  bool changed = false;
  for (int block = 0; block < 8; ++block)
  {
    for (int i = 0; i < kFrames; ++i)
    {
      // Time runs on across blocks, so the sines do not jump at a boundary: frame 0 of block 1 is
      // sample 300, at 300 / 48000 = 0.00625 s. The eight blocks cover 2400 samples, or 50 ms.
      const double t = (block * kFrames + i) / kRate;
      input[0][i] = static_cast<float>(0.9 * std::sin(2.0 * M_PI * 220.0 * t));
      input[1][i] = static_cast<float>(0.7 * std::sin(2.0 * M_PI * 330.0 * t));
      sideChain[i] = static_cast<float>(0.8 * std::sin(2.0 * M_PI * 55.0 * t));
    }
    const float* in[2] = {input[0].data(), input[1].data()};
    for (int which = 0; which < 2; ++which)
    {
      // Each instance writes to its own buffers and reads the same input. The side-chain signal is
      // passed in every case, including those initialised without a side chain.
      float* out[2] = {output[which][0].data(), output[which][1].data()};
      (which == 0 ? *loaded : linked).Render(in, sideChain.data(), out, kFrames);
    }
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < kFrames; ++i)
      {
        // Compares the bits, not the values: 0.0 and -0.0 would count as different, and two NaNs
        // with equal bits as the same. That is why the next check asks for finite samples
        // separately.
        ASSERT_EQ(std::memcmp(&output[0][c][i], &output[1][c][i], sizeof(float)), 0)
          << "block " << block << " channel " << c << " frame " << i;
        ASSERT_TRUE(std::isfinite(output[0][c][i]));
        // Two instances that only copied their input would agree on every bit, so at least one
        // sample in the run has to differ from it.
        changed = changed || output[0][c][i] != input[c][i];
      }
    // The meter values the host asks the bundle's instance for are the ones the plug-in published.
    double meterInt = -1.0, meterIntExt = -1.0;
    // The variables start at -1, so a read that reported success without writing them would not
    // pass for a meter at zero.
    ASSERT_TRUE(loaded->ReadMeters(meterInt, meterIntExt));
    // The linked plug-in has just rendered the same block from the same state, so the values it
    // published serve as the reference, compared exactly.
    const VARNEL& plug = *static_cast<const VARNEL*>(linked.Plugin());
    EXPECT_EQ(meterInt, plug.meterValueInt.load()) << "block " << block;
    EXPECT_EQ(meterIntExt, plug.meterValueIntExt.load()) << "block " << block;
  }
  EXPECT_TRUE(changed) << "the instance passed its input through unchanged";
  // Compared after rendering, with the case's settings in force, oversampling among them.
  EXPECT_EQ(loaded->ReportedLatency(), linked.ReportedLatency());
}

// The first case leaves every parameter at its default; the others set parameters by name, and the
// last one also initialises with a side chain and turns oversampling on.
INSTANTIATE_TEST_SUITE_P(
  Layouts, VarnelBundleRender,
  testing::Values(RenderCase{"MonoDefaults", host::Layout::kMono, false, {}},
                  RenderCase{"StereoCompressing",
                             host::Layout::kStereo,
                             false,
                             {{"Threshold Int", -18.0}, {"VCA Internal", 1.0}, {"Ratio Int", 8.0}, {"FET Int/Ext", 1.0},
                              {"Threshold Int/Ext", -12.0}}},
                  RenderCase{"StereoSideChainOversampled",
                             host::Layout::kStereo,
                             true,
                             {{"External Sidechain", 1.0}, {"Opto Int/Ext", 1.0}, {"Threshold Int/Ext", -20.0},
                              {"Oversampling", 1.0}}}),
  [](const testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

// An instance and a GUI object outlive the test's own pointer to the bundle, and the library may
// go only after both.
TEST(VarnelBundle, InstancesKeepTheBundleLoaded)
{
  auto bundle = LoadVarnel();
  ASSERT_NE(bundle, nullptr);
  const fs::path object = SharedObject(*bundle);
  std::unique_ptr<host::HostedInstance> instance = host::CreateBundleInstance(bundle);
  std::string error;
  std::unique_ptr<AAX_IEffectGUI> gui = bundle->CreateEffectGUI(error);
  ASSERT_NE(gui, nullptr) << error;
  EXPECT_EQ(gui->Initialize(instance->Effect()), AAX_SUCCESS);

  // From here only the objects made from the bundle hold it. The instance is initialised and
  // rendered afterwards, so its code is really run and not just found mapped.
  bundle.reset();
  EXPECT_TRUE(IsLoaded(object));
  ASSERT_EQ(instance->Initialize(host::Layout::kStereo, 44100.0), AAX_SUCCESS);
  // The braces set only the first sample; the other 63 are zero. Input and output point at the
  // same arrays, so this also renders in place, with no side chain.
  float left[64] = {0.25f}, right[64] = {-0.25f};
  const float* in[2] = {left, right};
  float* out[2] = {left, right};
  instance->Render(in, nullptr, out, 64);

  // The GUI was initialised with the instance's effect, so it is disconnected and destroyed while
  // that effect still exists. The last reset then releases the library.
  gui->Uninitialize();
  gui.reset();
  instance.reset();
  EXPECT_FALSE(IsLoaded(object));
}

// The editor object as the command line makes it: the bundle's code, connected to the
// instance, and holding the bundle until it goes.
TEST(VarnelBundle, TheEditorObjectKeepsTheBundleLoaded)
{
  auto bundle = LoadVarnel();
  ASSERT_NE(bundle, nullptr);
  const fs::path object = SharedObject(*bundle);
  std::string error;
  // This form also takes the layout, rate and side-chain choice, so the instance comes back
  // initialised, or null with the reason in error.
  std::unique_ptr<host::HostedInstance> instance =
    host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, error);
  ASSERT_NE(instance, nullptr) << error;
  // Counted after the instance has been made, so the one extra holder found below can only be the
  // editor object.
  const long holders = bundle.use_count();
  std::unique_ptr<host::BundleGUI> gui = host::BundleGUI::Create(bundle, *instance, error);
  ASSERT_NE(gui, nullptr) << error;
  EXPECT_EQ(bundle.use_count(), holders + 1);
  EXPECT_EQ(FileOf(*reinterpret_cast<void**>(&gui->GUI())), object) << "the object's code is the bundle's";

  // Connected to the instance: the closed editor reports the plug-in's own size.
  AAX_Point size;
  ASSERT_EQ(gui->GUI().GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.horz, 998.f);
  EXPECT_EQ(size.vert, 386.f);

  // The test's pointer goes first, then the editor, then the instance; the library must stay
  // mapped through the first two and leave with the third.
  bundle.reset();
  gui.reset(); // before its instance
  EXPECT_TRUE(IsLoaded(object)) << "the instance still holds the bundle";
  instance.reset();
  EXPECT_FALSE(IsLoaded(object));
}

// The library says whether anything it made is alive; a host that lets the bundle go while an
// object of it lives (it should not) finds its code still mapped. In a child process, so that
// the other tests see the bundle come and go.
TEST(VarnelBundle, TellsTheTruthAboutUnloading)
{
  // Each check in the child has its own exit code from 2 to 5, so a failure shows which step
  // broke. std::_Exit runs no destructors of locals or exit handlers, so the child's teardown
  // cannot change the outcome.
  EXPECT_EXIT(
    {
      std::string error;
      auto bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
      if (!bundle || !bundle->CanUnloadNow()) std::_Exit(2);
      const fs::path object = SharedObject(*bundle);
      auto instance = host::CreateBundleInstance(bundle);
      std::unique_ptr<AAX_IEffectGUI> gui = bundle->CreateEffectGUI(error);
      if (!gui || bundle->CanUnloadNow()) std::_Exit(3);
      instance.reset();
      if (bundle->CanUnloadNow()) std::_Exit(4);
      bundle.reset(); // the GUI object still lives
      if (!IsLoaded(object)) std::_Exit(5);
      gui.reset(); // its code is still there to run its destructor
      std::_Exit(0);
    },
    testing::ExitedWithCode(0), "");
}

TEST(VarnelBundle, LoadsTwiceSideBySide)
{
  // Opening the same file again with dlopen yields the library already mapped, with its count
  // raised, so both hosts share one set of its globals.
  auto first = LoadVarnel();
  auto second = LoadVarnel();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Effect().Components().size(), 2u);
  // Releasing the first host must not shut the shared library down for the second, which goes on
  // to create and initialise an instance.
  first.reset();
  // The second host still has a started library.
  std::unique_ptr<host::HostedInstance> instance = host::CreateBundleInstance(second);
  EXPECT_EQ(instance->Initialize(host::Layout::kMono, 44100.0), AAX_SUCCESS);
}
} // namespace
