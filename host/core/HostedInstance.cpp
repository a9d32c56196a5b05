/*
 * Plays the host towards one plug-in effect: it creates the effect, answers its queries, sets and
 * reads its parameters and chunks, and passes audio to a renderer. The effect sees the host
 * through two objects, Controller for the session's format and latency and Automation for edit
 * requests. Initialize must come before rendering, because it fills the Controller, prepares the
 * renderer and only then initializes the effect. Parameter calls accept an identifier or a name,
 * resolved anew on each call, and exchange normalized values with the effect, with its taper
 * converting to and from real units.
 */
#include "HostedInstance.h"

#include <cstdlib>
#include <stdexcept>

#include "AAX_IParameter.h"
#include "AAX_CustomData.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"

namespace host
{
// The session as the effect can query it. Initialize sets the plain fields before the effect is
// given this object; latency is the one value the effect writes back.
struct HostedInstance::Controller : AAX_IController
{
  AAX_CSampleRate sampleRate = 44100.0;
  AAX_EStemFormat stemFormat = AAX_eStemFormat_Stereo;
  bool sideChainConnected = false;
  // Set from the audio thread.
  std::atomic<int32_t> latency{0};

  AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override
  {
    if (!rate) return AAX_ERROR_NULL_OBJECT;
    *rate = sampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override
  {
    if (!format) return AAX_ERROR_NULL_OBJECT;
    *format = stemFormat;
    return AAX_SUCCESS;
  }
  // Input and output share one format: an instance is mono to mono or stereo to stereo.
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override { return GetInputStemFormat(format); }
  AAX_Result GetSideChainConnected(AAX_CBoolean* connected) const override
  {
    if (!connected) return AAX_ERROR_NULL_OBJECT;
    *connected = sideChainConnected ? 1 : 0;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t numSamples) override
  {
    latency.store(numSamples, std::memory_order_relaxed);
    return AAX_SUCCESS;
  }
  AAX_Result GetSignalLatency(int32_t* numSamples) const override
  {
    if (!numSamples) return AAX_ERROR_NULL_OBJECT;
    *numSamples = latency.load(std::memory_order_relaxed);
    return AAX_SUCCESS;
  }
};

// Records every post; a set-value request is answered at once through the host road, as a host
// that accepts the edit does.
struct HostedInstance::Automation : AAX_IAutomationDelegate
{
  // Not owned; the HostedInstance constructor sets it once the effect exists.
  AAX_IEffectParameters* effect = nullptr;
  std::mutex mutex;
  std::vector<AutomationPost> posts;

  // The lock is shared with TakeAutomationPosts. A null id is stored as an empty string, since
  // building a std::string from null is undefined.
  void Record(AutomationPost::Kind kind, AAX_CParamID id, double value)
  {
    std::lock_guard<std::mutex> lock(mutex);
    posts.push_back({kind, id ? id : "", value});
  }
  AAX_Result PostTouchRequest(AAX_CParamID id) override
  {
    Record(AutomationPost::kTouch, id, 0.0);
    return AAX_SUCCESS;
  }
  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) override
  {
    Record(AutomationPost::kSetValue, id, normalizedValue);
    // Record has already released the mutex here, so the effect may post again from within this
    // call without deadlocking.
    return effect ? effect->SetParameterNormalizedValue(id, normalizedValue) : AAX_SUCCESS;
  }
  AAX_Result PostCurrentValue(AAX_CParamID id, double normalizedValue) override
  {
    Record(AutomationPost::kCurrentValue, id, normalizedValue);
    return AAX_SUCCESS;
  }
  AAX_Result PostReleaseRequest(AAX_CParamID id) override
  {
    Record(AutomationPost::kRelease, id, 0.0);
    return AAX_SUCCESS;
  }
};

namespace
{
/** The unit of a display text: what follows the number ("10.00 dB" gives "dB"); empty without a number. */
std::string UnitOfDisplay(const std::string& display)
{
  char* end = nullptr;
  std::strtod(display.c_str(), &end);
  // strtod leaves end at the start when it reads no number, so a text such as "Off" has no unit.
  if (end == display.c_str()) return {};
  // For "10.00 dB" the number ends at index 5, the first non-space is at 6, and "dB" remains. A
  // bare number gives an empty unit.
  const size_t start = display.find_first_not_of(' ', static_cast<size_t>(end - display.c_str()));
  return start == std::string::npos ? std::string() : display.substr(start);
}
} // namespace

// Throws unless there is both a renderer and an effect, so the other methods use the two without
// checking. The renderer is tested first, so no effect is created in vain.
HostedInstance::HostedInstance(CreateProc create, std::unique_ptr<Renderer> renderer)
: mController(std::make_unique<Controller>()), mAutomation(std::make_unique<Automation>()), mRenderer(std::move(renderer))
{
  if (!mRenderer) throw std::runtime_error("no renderer for the instance");
  if (create) mEffect.reset(create());
  if (!mEffect) throw std::runtime_error("the creation procedure made no instance");
  mAutomation->effect = mEffect.get();
  // The first chunk's ID is kept from here on; 0 stands for an effect that reports none.
  if (mEffect->GetChunkIDFromIndex(0, &mChunkID) != AAX_SUCCESS) mChunkID = 0;
}

HostedInstance::~HostedInstance()
{
  // The destructor body runs before the members are destroyed, so the Controller and Automation
  // given to the effect still exist during this call.
  if (mEffect) mEffect->Uninitialize();
}

// The Controller is filled first because the effect may query it during its own Initialize. If the
// renderer cannot prepare the layout, the effect is left uninitialized.
AAX_Result HostedInstance::Initialize(Layout layout, double sampleRate, bool sideChainConnected)
{
  mController->sampleRate = sampleRate;
  mController->stemFormat = layout == Layout::kMono ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo;
  mController->sideChainConnected = sideChainConnected;
  if (!mRenderer->Prepare(mEffect.get(), layout)) return AAX_ERROR_INVALID_ARGUMENT;
  return mEffect->Initialize(mController.get(), mAutomation.get());
}

// Collects the parameters in the effect's index order and skips an index without an ID or a
// parameter object. The pointers are the effect's own and must not outlive it. If the count is not
// delivered, it stays 0 and the list is empty.
std::vector<std::pair<std::string, const AAX_IParameter*>> HostedInstance::PublishedParameters() const
{
  std::vector<std::pair<std::string, const AAX_IParameter*>> published;
  int32_t count = 0;
  mEffect->GetNumberOfParameters(&count);
  for (int32_t i = 0; i < count; ++i)
  {
    std::string id;
    if (mEffect->GetParameterIDFromIndex(i, &id) != AAX_SUCCESS) continue;
    if (const AAX_IParameter* parameter = mEffect->GetParameter(id.c_str())) published.emplace_back(std::move(id), parameter);
  }
  return published;
}

std::vector<HostParameter> HostedInstance::ListParameters() const
{
  std::vector<HostParameter> list;
  for (const auto& [id, parameter] : PublishedParameters())
  {
    const AAX_ITaperDelegate& taper = parameter->GetTaperDelegate();
    HostParameter entry;
    entry.id = id;
    entry.name = parameter->Name();
    entry.defaultNormalized = parameter->GetNormalizedDefaultValue();
    // The effect gives its default normalized; the taper turns it into the parameter's unit, the
    // same one as the minimum and maximum below.
    entry.defaultValue = taper.NormalizedToReal(entry.defaultNormalized);
    entry.minValue = taper.GetMinimumValue();
    entry.maxValue = taper.GetMaximumValue();
    entry.numberOfSteps = parameter->GetNumberOfSteps();
    entry.automatable = parameter->Automatable();
    std::string display;
    // The unit is taken from the display text of the default value; without such a text the label
    // keeps its initial value.
    if (parameter->GetValueString(entry.defaultNormalized, &display)) entry.label = UnitOfDisplay(display);
    list.push_back(std::move(entry));
  }
  return list;
}

// An identifier is tried before the names, so it wins if it is also another parameter's name.
// Names must match exactly, including case, and an empty result means no match.
std::string HostedInstance::ResolveParameter(const std::string& idOrName) const
{
  if (mEffect->GetParameter(idOrName.c_str())) return idOrName;
  for (const auto& [id, parameter] : PublishedParameters())
    if (idOrName == parameter->Name()) return id;
  return {};
}

const AAX_IParameter* HostedInstance::Parameter(const std::string& idOrName) const
{
  const std::string id = ResolveParameter(idOrName);
  return id.empty() ? nullptr : mEffect->GetParameter(id.c_str());
}

AAX_Result HostedInstance::SetNormalized(const std::string& idOrName, double normalizedValue)
{
  const std::string id = ResolveParameter(idOrName);
  if (id.empty()) return AAX_ERROR_INVALID_PARAMETER_ID;
  return mEffect->SetParameterNormalizedValue(id.c_str(), normalizedValue);
}

// Takes the value in the parameter's unit and lets its taper convert it, as the effect accepts
// only normalized values. No range check happens here; ApplyValue clamps beforehand.
AAX_Result HostedInstance::SetValue(const std::string& idOrName, double realValue)
{
  const AAX_IParameter* parameter = Parameter(idOrName);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  return mEffect->SetParameterNormalizedValue(parameter->Identifier(), parameter->GetTaperDelegate().RealToNormalized(realValue));
}

// An unknown parameter gives 0.0, which cannot be told from a real zero. GetValue,
// NormalizedToValue and ValueToNormalized do the same.
double HostedInstance::GetNormalized(const std::string& idOrName) const
{
  const AAX_IParameter* parameter = Parameter(idOrName);
  return parameter ? parameter->GetNormalizedValue() : 0.0;
}

double HostedInstance::GetValue(const std::string& idOrName) const
{
  const AAX_IParameter* parameter = Parameter(idOrName);
  return parameter ? parameter->GetTaperDelegate().NormalizedToReal(parameter->GetNormalizedValue()) : 0.0;
}

// Formats the current value with the parameter's own text; an unknown parameter gives an empty
// string.
std::string HostedInstance::GetDisplay(const std::string& idOrName) const
{
  std::string text;
  if (const AAX_IParameter* parameter = Parameter(idOrName)) parameter->GetValueString(parameter->GetNormalizedValue(), &text);
  return text;
}

// Converts through the taper alone; the parameter's current value is neither read nor changed.
double HostedInstance::NormalizedToValue(const std::string& idOrName, double normalizedValue) const
{
  const AAX_IParameter* parameter = Parameter(idOrName);
  return parameter ? parameter->GetTaperDelegate().NormalizedToReal(normalizedValue) : 0.0;
}

double HostedInstance::ValueToNormalized(const std::string& idOrName, double realValue) const
{
  const AAX_IParameter* parameter = Parameter(idOrName);
  return parameter ? parameter->GetTaperDelegate().RealToNormalized(realValue) : 0.0;
}

// The effect names its own bypass parameter, which is then set like any other, with 1.0 for
// bypassed. If it names none, its result is passed back.
AAX_Result HostedInstance::SetMasterBypass(bool bypassed)
{
  std::string id;
  if (const AAX_Result result = mEffect->GetMasterBypassParameter(&id); result != AAX_SUCCESS) return result;
  return mEffect->SetParameterNormalizedValue(id.c_str(), bypassed ? 1.0 : 0.0);
}

// Asks for the size, then has the effect fill a buffer of that size. data is cleared first, so
// after a failure it is empty rather than stale.
AAX_Result HostedInstance::GetChunk(std::vector<uint8_t>& data, AAX_CTypeID chunkID) const
{
  data.clear();
  uint32_t size = 0;
  if (const AAX_Result result = mEffect->GetChunkSize(Resolve(chunkID), &size); result != AAX_SUCCESS) return result;
  AAX_SPlugInChunk chunk;
  chunk.fSize = static_cast<int32_t>(size);
  chunk.fData.resize(size);
  if (const AAX_Result result = mEffect->GetChunk(Resolve(chunkID), &chunk); result != AAX_SUCCESS) return result;
  // Takes as many bytes as ReadableSize reports, not the size asked for above.
  data.assign(chunk.fData.begin(), chunk.fData.begin() + chunk.ReadableSize());
  return AAX_SUCCESS;
}

AAX_Result HostedInstance::SetChunk(const std::vector<uint8_t>& data, AAX_CTypeID chunkID)
{
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = Resolve(chunkID);
  chunk.fSize = static_cast<int32_t>(data.size());
  chunk.fData = data;
  return mEffect->SetChunk(Resolve(chunkID), &chunk);
}

// Compares data with the effect's current state. The flag starts at 0, so isEqual is false if the
// effect fails without answering; the result tells that case from a real difference.
AAX_Result HostedInstance::CompareChunk(const std::vector<uint8_t>& data, bool& isEqual, AAX_CTypeID chunkID) const
{
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = Resolve(chunkID);
  chunk.fSize = static_cast<int32_t>(data.size());
  chunk.fData = data;
  AAX_CBoolean equal = 0;
  const AAX_Result result = mEffect->CompareActiveChunk(&chunk, &equal);
  isEqual = equal != 0;
  return result;
}

int32_t HostedInstance::ReportedLatency() const { return mController->latency.load(std::memory_order_relaxed); }

// Stays 0 if the effect does not deliver a count.
int32_t HostedInstance::NumberOfChanges() const
{
  int32_t changes = 0;
  mEffect->GetNumberOfChanges(&changes);
  return changes;
}

// Swapping with an empty list under the lock hands each post out once and keeps the time the lock
// is held short.
std::vector<AutomationPost> HostedInstance::TakeAutomationPosts()
{
  std::lock_guard<std::mutex> lock(mAutomation->mutex);
  std::vector<AutomationPost> posts;
  posts.swap(mAutomation->posts);
  return posts;
}

bool HostedInstance::ReadMeters(double& meterInt, double& meterIntExt) const
{
  double values[2] = {};
  uint32_t written = 0;
  // Two doubles are expected, 16 bytes in all. A failed call or any other size returns false and
  // leaves both outputs as they were.
  if (mEffect->GetCustomData(AAX_eCustomData_MeterValues, sizeof values, values, &written) != AAX_SUCCESS ||
      written != sizeof values)
    return false;
  meterInt = values[0];
  meterIntExt = values[1];
  return true;
}

void HostedInstance::Render(const float* const* in, const float* sideChain, float* const* out, int nFrames)
{
  // The side chain reaches the renderer only if Initialize was told it is connected; otherwise a
  // buffer passed here is ignored.
  mRenderer->Render(in, mController->sideChainConnected ? sideChain : nullptr, out, nFrames);
}
} // namespace host
