/*
 * Loads a plug-in bundle and drives it as a host does. Load reads the metadata, checks and opens
 * the shared object, resolves its entry points, starts the library and lets it register its
 * effect, in that order, and the destructor undoes whatever was reached. The create calls then go
 * through the registered procedures. ComponentRenderer fills a context of pointers once in Prepare
 * and hands it to the process procedure with each block in Render. Loading and creation report a
 * failure as false or null with a message.
 */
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

// Stripping '\r' lets files with CRLF line ends parse; blanks inside the text stay.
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
  // Compared part by part, so "a..b.so" is accepted, while "x/../y.so" is refused even though it
  // would end up inside.
  for (const fs::path& part : path)
    if (part == "..") return false;
  return true;
}

std::string ResultText(AAX_Result result) { return "AAX result " + std::to_string(result); }
} // namespace

bool ReadBundleInfo(const std::string& bundlePath, BundleInfo& info, std::string& error)
{
  // Cleared first, so nothing from an earlier read survives a failure; bundlePath is set even
  // then.
  info = BundleInfo{};
  info.bundlePath = bundlePath;
  const fs::path infoPath = fs::path(bundlePath) / "Contents" / "Info.txt";
  std::error_code ec;
  if (!fs::is_directory(bundlePath, ec))
  {
    error = "no bundle at " + bundlePath;
    return false;
  }
  const RegularFile file = RegularFile::Open(infoPath.string());
  // ENOTDIR arises when Contents is a plain file; both errors mean that this is no bundle, rather
  // than one that cannot be read.
  if (file.Error() == ENOENT || file.Error() == ENOTDIR)
  {
    error = "not a plug-in bundle (no " + infoPath.string() + ")";
    return false;
  }
  if (!file.IsOpen())
  {
    error = file.OtherType() ? infoPath.string() + " is " + file.OtherType() + ", not a metadata file"
                             : "cannot read " + infoPath.string() + ": " + std::strerror(file.Error());
    return false;
  }
  // Checked before the buffer is allocated; a file of exactly 65536 bytes still passes.
  if (file.Size() > static_cast<uint64_t>(kMaxInfoSize))
  {
    error = infoPath.string() + " is too large to be a bundle's metadata";
    return false;
  }
  std::string text(static_cast<size_t>(file.Size()), '\0');
  const ssize_t got = file.ReadAt(text.data(), text.size(), 0);
  if (got < 0)
  {
    // Saved at once, since building the message can change errno.
    const int readError = errno;
    error = "cannot read " + infoPath.string() + ": " + std::strerror(readError);
    return false;
  }
  // A short read leaves zero bytes at the end of the buffer; they are cut off so that they do not
  // join the last line.
  text.resize(static_cast<size_t>(got));

  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Split at the first '=', so "Executable = a=b" gives the value "a=b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
    {
      error = infoPath.string() + ": line without '=': " + line;
      return false;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    // Unknown keys are ignored, and a repeated key keeps its last value.
    if (key == "BundleIdentifier") info.identifier = value;
    else if (key == "BundleName") info.name = value;
    else if (key == "BundleVersion") info.version = value;
    else if (key == "Executable") info.executable = value;
  }
  if (info.identifier.empty())
  {
    error = infoPath.string() + " names no BundleIdentifier";
    return false;
  }
  // Also catches a missing Executable line, as an empty path is refused.
  if (!IsInsideContents(info.executable))
  {
    error = infoPath.string() + " names no Executable inside the bundle's Contents";
    return false;
  }
  return true;
}

std::string DefaultBundlePath()
{
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the current directory stands in for the program's folder.
  const fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
  // The build tree's bundle beside the program's folder, else the installed one.
  fs::path bundle = dir / ".." / VARNEL_BUNDLE_NAME;
  // Should VARNEL_INSTALLED_BUNDLE_DIR be absolute, operator/ drops dir and uses it alone.
  if (!fs::is_directory(bundle, ec)) bundle = dir / VARNEL_INSTALLED_BUNDLE_DIR / VARNEL_BUNDLE_NAME;
  // Only the part that exists has to resolve, so a bundle that is not there still gives a tidy
  // path.
  const fs::path normal = fs::weakly_canonical(bundle, ec);
  return (ec ? bundle : normal).string();
}

AAX_Result Bundle::Services::HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) const
{
  std::lock_guard<std::mutex> lock(mMutex);
  // The texts are copied into strings, so a report does not depend on the library's memory; null
  // becomes empty.
  mReports.push_back(AssertReport{file ? file : "", line, note ? note : "", flags});
  return AAX_SUCCESS;
}

std::vector<AssertReport> Bundle::Services::Reports() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mReports;
}

std::shared_ptr<Bundle> Bundle::Load(const std::string& bundlePath, std::string& error)
{
  // Whatever fails below, the destructor undoes what was done.
  std::shared_ptr<Bundle> bundle(new Bundle);
  if (!ReadBundleInfo(bundlePath, bundle->mInfo, error)) return nullptr;

  const fs::path object = fs::path(bundlePath) / "Contents" / bundle->mInfo.executable;
  // Our own look first: the dynamic loader hangs on a FIFO, faults on a cut file and
  // words a foreign one as "No such file or directory".
  {
    const RegularFile file = RegularFile::Open(object.string());
    if (!file.IsOpen())
    {
      error = file.OtherType() ? object.string() + " is " + file.OtherType() + ", not a shared object"
                               : "cannot load " + object.string() + ": " + std::strerror(file.Error());
      return nullptr;
    }
    std::string problem;
    if (!CheckSharedObject(file, problem))
    {
      error = object.string() + " " + problem;
      return nullptr;
    }
  }
  // Clears any older error, so the text read after dlopen belongs to that call.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded later.
  bundle->mHandle = dlopen(object.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mHandle)
  {
    const char* why = dlerror();
    error = "cannot load " + object.string() + ": " + (why ? why : "unknown error");
    return nullptr;
  }

  std::string missing;
  // Collects the missing names instead of stopping at the first, so the message can read
  // "ACFStartup, ACFShutdown".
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
  if (!missing.empty())
  {
    error = object.string() + " lacks the entry points " + missing;
    return nullptr;
  }

  if (const AAX_Result result = entry.getSDKVersion(&bundle->mSDKVersion); result != AAX_SUCCESS)
  {
    error = "the bundle gives no SDK version (" + ResultText(result) + ")";
    return nullptr;
  }
  // Only the upper 32 bits must agree: 0x200000001 and 0x200000005 both give 2 and match.
  if ((bundle->mSDKVersion >> 32) != (AAX_SDK_VERSION >> 32))
  {
    error = "the bundle is built for SDK " + std::to_string(bundle->mSDKVersion >> 32) + ".x, this host takes " +
            std::to_string(AAX_SDK_VERSION >> 32) + ".x";
    return nullptr;
  }

  // The library receives the address of a member; the bundle lives on the heap and cannot be
  // copied, so that address holds until shutdown.
  if (const AAX_Result result = entry.startup(&bundle->mServices); result != AAX_SUCCESS)
  {
    error = "the bundle failed to start (" + ResultText(result) + ")";
    return nullptr;
  }
  // Set only after success, because the destructor calls shutdown only for a library that started.
  bundle->mStarted = true;

  if (const AAX_Result result = entry.registerPlugin(&bundle->mCollection); result != AAX_SUCCESS)
  {
    const size_t reports = bundle->mServices.Reports().size();
    error = "the bundle's registration failed (" + ResultText(result) + ", " + std::to_string(reports) +
            " assertion report" + (reports == 1 ? "" : "s") + ")";
    return nullptr;
  }

  bundle->mEffect = bundle->mCollection.FindEffect(bundle->mInfo.identifier);
  // A bundle returned from here has an effect, which Effect() and CreateObject dereference without
  // a test.
  if (!bundle->mEffect)
  {
    error = "the bundle registered no effect under its identifier " + bundle->mInfo.identifier;
    return nullptr;
  }
  return bundle;
}

// Also runs for a half-loaded bundle, so each step tests what was reached. The unload question is
// asked before shutdown, and a load that stopped before canUnloadNow was resolved counts as free
// to unload.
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

void* Bundle::CreateObject(AAX_CProcPtrID procID, const char* what, std::string& error) const
{
  const AAX_CProcPtr proc = mEffect->ProcPtr(procID);
  if (!proc)
  {
    error = std::string("the bundle registered no ") + what + " creation procedure";
    return nullptr;
  }
  void* object = nullptr;
  // Success with a null object counts as a failure too, so callers need only test for null.
  if (const AAX_Result result = mEntry.getClassFactory(procID, proc, &object); result != AAX_SUCCESS || !object)
  {
    error = std::string("the bundle's ") + what + " creation procedure failed (" + ResultText(result) + ")";
    return nullptr;
  }
  return object;
}

std::unique_ptr<AAX_IEffectParameters> Bundle::CreateEffectParameters(std::string& error) const
{
  // The object comes back as a void pointer, so the procedure must have stored exactly an
  // AAX_IEffectParameters pointer; a failure gives an empty unique_ptr.
  return std::unique_ptr<AAX_IEffectParameters>(
    static_cast<AAX_IEffectParameters*>(CreateObject(AAX_eProcPtrID_Create_EffectParameters, "instance", error)));
}

std::unique_ptr<AAX_IEffectGUI> Bundle::CreateEffectGUI(std::string& error) const
{
  return std::unique_ptr<AAX_IEffectGUI>(
    static_cast<AAX_IEffectGUI*>(CreateObject(AAX_eProcPtrID_Create_EffectGUI, "GUI", error)));
}

bool ComponentRenderer::Prepare(const HostEffectDescriptor& effect, AAX_IEffectParameters* instance, int nChannels)
{
  mComponent = nullptr;
  mContext.clear();
  const auto wanted = static_cast<AAX_CPropertyValue>(AAX_StemFormatForChannelCount(nChannels));
  // The first match wins, and both formats must fit, so a mono-in, stereo-out component is passed
  // over.
  for (const HostComponentDescriptor* component : effect.Components())
    if (component->Property(AAX_eProperty_InputStemFormat) == wanted &&
        component->Property(AAX_eProperty_OutputStemFormat) == wanted)
    {
      mComponent = component;
      break;
    }
  if (!mComponent || !instance) return false;

  // One pointer per described field; the audio fields stay null until Render. The length and
  // side-chain entries point at this object's own members, so it must stay at the same address
  // after Prepare.
  mContext.assign(mComponent->ContextFields(), nullptr);
  mContext[static_cast<size_t>(mComponent->PrivateDataField())] = instance;
  mContext[static_cast<size_t>(mComponent->BufferLengthField())] = &mNumSamples;
  if (mComponent->SideChainInField() != HostComponentDescriptor::kNoField)
    mContext[static_cast<size_t>(mComponent->SideChainInField())] = &mSideChain;
  for (const MIDINodeField& node : mComponent->MIDINodes()) mContext[static_cast<size_t>(node.field)] = &mMIDINode;
  if (mComponent->MetersField() != HostComponentDescriptor::kNoField)
  {
    // At least one float, so the field holds a real address even when the component lists no
    // meters.
    mMeterValues.assign(std::max<size_t>(mComponent->MeterIDs().size(), 1), 0.f);
    mContext[static_cast<size_t>(mComponent->MetersField())] = mMeterValues.data();
  }
  return true;
}

void ComponentRenderer::Render(const float* const* inputs, const float* sideChain, float* const* outputs, int nFrames)
{
  if (!mComponent) return;
  // The context already points at this member, so assigning it is enough to pass the new length;
  // the side chain works the same way where the component has that field.
  mNumSamples = nFrames;
  mSideChain = sideChain;
  mContext[static_cast<size_t>(mComponent->AudioInField())] = const_cast<float**>(inputs);
  mContext[static_cast<size_t>(mComponent->AudioOutField())] = const_cast<float**>(outputs);
  // The procedure takes begin and end pointers over a list of contexts; here the range holds one.
  void* const instances[1] = {mContext.data()};
  mComponent->ProcessProc()(instances, instances + 1);
}
} // namespace host
