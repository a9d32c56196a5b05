#include "Bundle.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "AAX_IEffectGUI.h"
#include "AAX_IEffectParameters.h"
#include "AAX_StemFormats.h"
#include "RegularFile.h"
#include "SharedObjectCheck.h"

namespace host
{
namespace fs = std::filesystem;

namespace
{
// A metadata file is a few lines; anything larger is not one.
constexpr size_t kMaxInfoSize = 64 * 1024;

std::string Trim(const std::string& text)
{
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

/** The shared object must stay inside the bundle's Contents folder. */
bool IsInsideContents(const std::string& relative)
{
  const fs::path path(relative);
  if (relative.empty() || path.is_absolute()) return false;
  for (const fs::path& part : path)
    if (part == "..") return false;
  return true;
}

} // namespace

BundleInfo ReadBundleInfo(const std::string& bundlePath)
{
  BundleInfo info;
  info.bundlePath = bundlePath;
  const fs::path infoPath = fs::path(bundlePath) / "Contents" / "Info.txt";
  std::error_code ec;
  if (!fs::is_directory(bundlePath, ec)) throw HostError("no bundle at " + bundlePath);
  const RegularFile file = RegularFile::Open(infoPath.string());
  if (file.Error() == ENOENT || file.Error() == ENOTDIR)
    throw HostError("not a plug-in bundle (no " + infoPath.string() + ")");
  if (!file.IsOpen())
    throw HostError(file.OtherType() ? infoPath.string() + " is " + file.OtherType() + ", not a metadata file"
                                     : "cannot read " + infoPath.string() + ": " + std::strerror(file.Error()));
  if (file.Size() > static_cast<uint64_t>(kMaxInfoSize))
    throw HostError(infoPath.string() + " is too large to be a bundle's metadata");
  std::string text(static_cast<size_t>(file.Size()), '\0');
  const ssize_t got = file.ReadAt(text.data(), text.size(), 0);
  if (got < 0)
  {
    const int readError = errno;
    throw HostError("cannot read " + infoPath.string() + ": " + std::strerror(readError));
  }
  text.resize(static_cast<size_t>(got));

  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) throw HostError(infoPath.string() + ": line without '=': " + line);
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "BundleIdentifier") info.identifier = value;
    else if (key == "BundleName") info.name = value;
    else if (key == "BundleVersion") info.version = value;
    else if (key == "Executable") info.executable = value;
  }
  if (info.identifier.empty()) throw HostError(infoPath.string() + " names no BundleIdentifier");
  if (!IsInsideContents(info.executable))
    throw HostError(infoPath.string() + " names no Executable inside the bundle's Contents");
  return info;
}

BundlePlaces DefaultBundlePlaces()
{
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
  const auto normal = [](const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return (error ? path : canonical).string();
  };
  return {normal(dir / ".." / VARNEL_BUNDLE_NAME), normal(dir / VARNEL_INSTALLED_BUNDLE_DIR / VARNEL_BUNDLE_NAME)};
}

std::string DefaultBundlePath()
{
  BundlePlaces places = DefaultBundlePlaces();
  std::error_code ec;
  return fs::is_directory(places.built, ec) ? places.built : places.installed;
}

AAX_Result Bundle::Services::HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) const
{
  std::lock_guard<std::mutex> lock(mMutex);
  mReports.push_back(AssertReport{file ? file : "", line, note ? note : "", flags});
  return AAX_SUCCESS;
}

std::vector<AssertReport> Bundle::Services::Reports() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mReports;
}

std::shared_ptr<Bundle> Bundle::Load(const std::string& bundlePath)
{
  // Whatever throws below, the destructor undoes what was done.
  std::shared_ptr<Bundle> bundle(new Bundle);
  bundle->mInfo = ReadBundleInfo(bundlePath);

  const fs::path object = fs::path(bundlePath) / "Contents" / bundle->mInfo.executable;
  // Our own look first: the dynamic loader hangs on a FIFO, faults on a cut file and
  // words a foreign one as "No such file or directory".
  {
    const RegularFile file = RegularFile::Open(object.string());
    if (!file.IsOpen())
      throw HostError(file.OtherType() ? object.string() + " is " + file.OtherType() + ", not a shared object"
                                       : "cannot load " + object.string() + ": " + std::strerror(file.Error()));
    CheckSharedObject(file, object.string());
  }
  dlerror();
  bundle->mHandle = dlopen(object.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mHandle)
  {
    const char* why = dlerror();
    throw HostError("cannot load " + object.string() + ": " + (why ? why : "unknown error"));
  }

  std::string missing;
  auto resolve = [&](const char* name, auto& proc) {
    proc = reinterpret_cast<std::remove_reference_t<decltype(proc)>>(dlsym(bundle->mHandle, name));
    if (!proc) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  EntryPoints& entry = bundle->mEntry;
  resolve("ACFRegisterPlugin", entry.registerPlugin);
  resolve("ACFRegisterComponent", entry.registerComponent);
  resolve("ACFGetClassFactory", entry.getClassFactory);
  resolve("ACFCanUnloadNow", entry.canUnloadNow);
  resolve("ACFStartup", entry.startup);
  resolve("ACFShutdown", entry.shutdown);
  resolve("ACFGetSDKVersion", entry.getSDKVersion);
  if (!missing.empty()) throw HostError(object.string() + " lacks the entry points " + missing);

  if (const AAX_Result result = entry.getSDKVersion(&bundle->mSDKVersion); result != AAX_SUCCESS)
    throw FailedCall("the bundle gives no SDK version", result);
  if ((bundle->mSDKVersion >> 32) != (AAX_SDK_VERSION >> 32))
    throw HostError("the bundle is built for SDK " + std::to_string(bundle->mSDKVersion >> 32) + ".x, this host takes " +
                    std::to_string(AAX_SDK_VERSION >> 32) + ".x");

  if (const AAX_Result result = entry.startup(&bundle->mServices); result != AAX_SUCCESS)
    throw FailedCall("the bundle failed to start", result);
  bundle->mStarted = true;

  if (const AAX_Result result = entry.registerPlugin(&bundle->mCollection); result != AAX_SUCCESS)
  {
    const size_t reports = bundle->mServices.Reports().size();
    throw HostError("the bundle's registration failed (AAX result " + std::to_string(result) + ", " +
                    std::to_string(reports) + " assertion report" + (reports == 1 ? "" : "s") + ")");
  }

  bundle->mEffect = bundle->mCollection.FindEffect(bundle->mInfo.identifier);
  if (!bundle->mEffect)
    throw HostError("the bundle registered no effect under its identifier " + bundle->mInfo.identifier);
  return bundle;
}

Bundle::~Bundle()
{
  // The collection holds procedure addresses inside the library: forget them first.
  mEffect = nullptr;
  mCollection.Clear();
  // Objects of the library that someone still holds keep its code: it is shut down but not unloaded.
  const bool unload = !mEntry.canUnloadNow || mEntry.canUnloadNow() == AAX_SUCCESS;
  if (mStarted) mEntry.shutdown();
  if (mHandle && unload) dlclose(mHandle);
}

void* Bundle::CreateObject(AAX_CProcPtrID procID, const char* what) const
{
  const AAX_CProcPtr proc = mEffect->ProcPtr(procID);
  if (!proc) throw HostError(std::string("the bundle registered no ") + what + " creation procedure");
  void* object = nullptr;
  const AAX_Result result = mEntry.getClassFactory(procID, proc, &object);
  if (result != AAX_SUCCESS || !object)
    throw FailedCall(std::string("the bundle's ") + what + " creation procedure failed", result);
  return object;
}

std::unique_ptr<AAX_IEffectParameters> Bundle::CreateEffectParameters() const
{
  return std::unique_ptr<AAX_IEffectParameters>(
    static_cast<AAX_IEffectParameters*>(CreateObject(AAX_eProcPtrID_Create_EffectParameters, "instance")));
}

std::unique_ptr<AAX_IEffectGUI> Bundle::CreateEffectGUI() const
{
  return std::unique_ptr<AAX_IEffectGUI>(static_cast<AAX_IEffectGUI*>(CreateObject(AAX_eProcPtrID_Create_EffectGUI, "GUI")));
}

void ComponentRenderer::Prepare(const HostEffectDescriptor& effect, AAX_IEffectParameters* instance, int nChannels)
{
  mComponent = nullptr;
  mContext.clear();
  if (!instance) throw HostError("no instance to render");
  const auto wanted = static_cast<AAX_CPropertyValue>(AAX_StemFormatForChannelCount(nChannels));
  for (const HostComponentDescriptor* component : effect.Components())
    if (component->Property(AAX_eProperty_InputStemFormat) == wanted &&
        component->Property(AAX_eProperty_OutputStemFormat) == wanted)
    {
      mComponent = component;
      break;
    }
  if (!mComponent)
    throw HostError("the bundle has no component with " +
                    (nChannels == 1 ? std::string("mono") : nChannels == 2 ? std::string("stereo")
                                                                           : std::to_string(nChannels) + "-channel") +
                    " input and output");

  mContext.assign(mComponent->ContextFields(), nullptr);
  mContext[static_cast<size_t>(mComponent->PrivateDataField())] = instance;
  mContext[static_cast<size_t>(mComponent->BufferLengthField())] = &mNumSamples;
  if (mComponent->SideChainInField() != HostComponentDescriptor::kNoField)
    mContext[static_cast<size_t>(mComponent->SideChainInField())] = &mSideChain;
  for (const MIDINodeField& node : mComponent->MIDINodes()) mContext[static_cast<size_t>(node.field)] = &mMIDINode;
  if (mComponent->MetersField() != HostComponentDescriptor::kNoField)
  {
    mMeterValues.assign(std::max<size_t>(mComponent->MeterIDs().size(), 1), 0.f);
    mContext[static_cast<size_t>(mComponent->MetersField())] = mMeterValues.data();
  }
}

void ComponentRenderer::Render(const float* const* inputs, const float* sideChain, float* const* outputs,
                               int nFrames) noexcept
{
  if (!mComponent) return;
  mNumSamples = nFrames;
  mSideChain = sideChain;
  mContext[static_cast<size_t>(mComponent->AudioInField())] = const_cast<float**>(inputs);
  mContext[static_cast<size_t>(mComponent->AudioOutField())] = const_cast<float**>(outputs);
  void* const instances[1] = {mContext.data()};
  mComponent->ProcessProc()(instances, instances + 1);
}
} // namespace host
