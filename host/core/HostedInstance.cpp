#include "HostedInstance.h"

#include <cstdio>
#include <cstdlib>

#include "AAX_IParameter.h"
#include "AAX_CustomData.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"

namespace host
{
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
  AAX_IEffectParameters* effect = nullptr;
  std::mutex mutex;
  std::vector<AutomationPost> posts;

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
  if (end == display.c_str()) return {};
  const size_t start = display.find_first_not_of(' ', static_cast<size_t>(end - display.c_str()));
  return start == std::string::npos ? std::string() : display.substr(start);
}

std::string NumberText(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
} // namespace

HostedInstance::HostedInstance(CreateProc create, std::unique_ptr<Renderer> renderer)
: mController(std::make_unique<Controller>()), mAutomation(std::make_unique<Automation>()), mRenderer(std::move(renderer))
{
  if (!mRenderer) throw HostError("no renderer for the instance");
  if (create) mEffect.reset(create());
  if (!mEffect) throw HostError("the creation procedure made no instance");
  mAutomation->effect = mEffect.get();
  // A plug-in without chunks is no fault: only asking it for one is.
  if (mEffect->GetChunkIDFromIndex(0, &mChunkID) != AAX_SUCCESS) mChunkID = 0;
}

HostedInstance::~HostedInstance()
{
  if (mEffect) mEffect->Uninitialize();
}

void HostedInstance::Initialize(Layout layout, double sampleRate, bool sideChainConnected)
{
  mController->sampleRate = sampleRate;
  mController->stemFormat = layout == Layout::kMono ? AAX_eStemFormat_Mono : AAX_eStemFormat_Stereo;
  mController->sideChainConnected = sideChainConnected;
  mRenderer->Prepare(mEffect.get(), layout);
  if (const AAX_Result result = mEffect->Initialize(mController.get(), mAutomation.get()); result != AAX_SUCCESS)
    throw FailedCall("the plug-in failed to initialise", result);
}

std::vector<std::pair<std::string, const AAX_IParameter*>> HostedInstance::PublishedParameters() const
{
  std::vector<std::pair<std::string, const AAX_IParameter*>> published;
  int32_t count = 0;
  if (const AAX_Result result = mEffect->GetNumberOfParameters(&count); result != AAX_SUCCESS)
    throw FailedCall("the plug-in gave no number of parameters", result);
  for (int32_t i = 0; i < count; ++i)
  {
    std::string id;
    if (const AAX_Result result = mEffect->GetParameterIDFromIndex(i, &id); result != AAX_SUCCESS)
      throw FailedCall("the plug-in gave no identifier for its parameter " + std::to_string(i), result);
    const AAX_IParameter* parameter = mEffect->GetParameter(id.c_str());
    if (!parameter) throw HostError("the plug-in describes no parameter '" + id + "', which it publishes");
    published.emplace_back(std::move(id), parameter);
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
    entry.defaultValue = taper.NormalizedToReal(entry.defaultNormalized);
    entry.minValue = taper.GetMinimumValue();
    entry.maxValue = taper.GetMaximumValue();
    entry.numberOfSteps = parameter->GetNumberOfSteps();
    entry.automatable = parameter->Automatable();
    // The unit is optional: a parameter without display text has none.
    std::string display;
    if (parameter->GetValueString(entry.defaultNormalized, &display)) entry.label = UnitOfDisplay(display);
    list.push_back(std::move(entry));
  }
  return list;
}

std::string HostedInstance::ResolveParameter(const std::string& idOrName) const
{
  return Parameter(idOrName).Identifier();
}

const AAX_IParameter& HostedInstance::Parameter(const std::string& idOrName) const
{
  if (const AAX_IParameter* parameter = mEffect->GetParameter(idOrName.c_str())) return *parameter;
  for (const auto& [id, parameter] : PublishedParameters())
    if (idOrName == parameter->Name()) return *parameter;
  throw HostError("the plug-in has no parameter '" + idOrName + "'");
}

void HostedInstance::SetParameter(const AAX_IParameter& parameter, double normalizedValue, const std::string& valueText)
{
  if (const AAX_Result result = mEffect->SetParameterNormalizedValue(parameter.Identifier(), normalizedValue);
      result != AAX_SUCCESS)
    throw FailedCall(std::string("the plug-in refused ") + parameter.Name() + " = " + valueText, result);
}

void HostedInstance::SetNormalized(const std::string& idOrName, double normalizedValue)
{
  SetParameter(Parameter(idOrName), normalizedValue, "normalised " + NumberText(normalizedValue));
}

void HostedInstance::SetValue(const std::string& idOrName, double realValue)
{
  const AAX_IParameter& parameter = Parameter(idOrName);
  SetParameter(parameter, parameter.GetTaperDelegate().RealToNormalized(realValue), NumberText(realValue));
}

double HostedInstance::GetNormalized(const std::string& idOrName) const { return Parameter(idOrName).GetNormalizedValue(); }

double HostedInstance::GetValue(const std::string& idOrName) const
{
  const AAX_IParameter& parameter = Parameter(idOrName);
  return parameter.GetTaperDelegate().NormalizedToReal(parameter.GetNormalizedValue());
}

std::string HostedInstance::GetDisplay(const std::string& idOrName) const
{
  const AAX_IParameter& parameter = Parameter(idOrName);
  std::string text;
  if (!parameter.GetValueString(parameter.GetNormalizedValue(), &text))
    throw HostError(std::string("the plug-in gave no display text for ") + parameter.Name());
  return text;
}

double HostedInstance::NormalizedToValue(const std::string& idOrName, double normalizedValue) const
{
  return Parameter(idOrName).GetTaperDelegate().NormalizedToReal(normalizedValue);
}

double HostedInstance::ValueToNormalized(const std::string& idOrName, double realValue) const
{
  return Parameter(idOrName).GetTaperDelegate().RealToNormalized(realValue);
}

void HostedInstance::SetMasterBypass(bool bypassed)
{
  std::string id;
  if (const AAX_Result result = mEffect->GetMasterBypassParameter(&id); result != AAX_SUCCESS)
    throw FailedCall("the plug-in names no master bypass", result);
  if (const AAX_Result result = mEffect->SetParameterNormalizedValue(id.c_str(), bypassed ? 1.0 : 0.0); result != AAX_SUCCESS)
    throw FailedCall(std::string("the plug-in refused to switch its master bypass ") + (bypassed ? "on" : "off"), result);
}

std::vector<uint8_t> HostedInstance::GetChunk(AAX_CTypeID chunkID) const
{
  uint32_t size = 0;
  if (const AAX_Result result = mEffect->GetChunkSize(Resolve(chunkID), &size); result != AAX_SUCCESS)
    throw FailedCall("the plug-in gave no state chunk", result);
  AAX_SPlugInChunk chunk;
  chunk.fSize = static_cast<int32_t>(size);
  chunk.fData.resize(size);
  if (const AAX_Result result = mEffect->GetChunk(Resolve(chunkID), &chunk); result != AAX_SUCCESS)
    throw FailedCall("the plug-in gave no state chunk", result);
  return std::vector<uint8_t>(chunk.fData.begin(), chunk.fData.begin() + chunk.ReadableSize());
}

void HostedInstance::SetChunk(const std::vector<uint8_t>& data, AAX_CTypeID chunkID)
{
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = Resolve(chunkID);
  chunk.fSize = static_cast<int32_t>(data.size());
  chunk.fData = data;
  if (const AAX_Result result = mEffect->SetChunk(Resolve(chunkID), &chunk); result != AAX_SUCCESS)
    throw FailedCall("the plug-in refused the state chunk", result);
}

bool HostedInstance::CompareChunk(const std::vector<uint8_t>& data, AAX_CTypeID chunkID) const
{
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = Resolve(chunkID);
  chunk.fSize = static_cast<int32_t>(data.size());
  chunk.fData = data;
  AAX_CBoolean equal = 0;
  if (const AAX_Result result = mEffect->CompareActiveChunk(&chunk, &equal); result != AAX_SUCCESS)
    throw FailedCall("the plug-in could not compare a state chunk with its own", result);
  return equal != 0;
}

int32_t HostedInstance::ReportedLatency() const noexcept { return mController->latency.load(std::memory_order_relaxed); }

int32_t HostedInstance::NumberOfChanges() const
{
  int32_t changes = 0;
  if (const AAX_Result result = mEffect->GetNumberOfChanges(&changes); result != AAX_SUCCESS)
    throw FailedCall("the plug-in gave no count of its changes", result);
  return changes;
}

std::vector<AutomationPost> HostedInstance::TakeAutomationPosts()
{
  std::lock_guard<std::mutex> lock(mAutomation->mutex);
  std::vector<AutomationPost> posts;
  posts.swap(mAutomation->posts);
  return posts;
}

std::optional<MeterValues> HostedInstance::ReadMeters() const noexcept
{
  double values[2] = {};
  uint32_t written = 0;
  if (mEffect->GetCustomData(AAX_eCustomData_MeterValues, sizeof values, values, &written) != AAX_SUCCESS ||
      written != sizeof values)
    return std::nullopt;
  return MeterValues{values[0], values[1]};
}

void HostedInstance::Render(const float* const* in, const float* sideChain, float* const* out, int nFrames) noexcept
{
  mRenderer->Render(in, mController->sideChainConnected ? sideChain : nullptr, out, nFrames);
}
} // namespace host
