#include "IPlugAAX.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "AAX_CustomData.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"

namespace
{
/** The nearest 32-bit float; a stored value beyond the float range becomes an infinity of its sign
    instead of an undefined conversion. */
float ToFloat(double value)
{
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
} // namespace

namespace iplug
{
namespace
{
/** A slot's shape, steps and range, as the host's taper. */
class ParamTaper : public AAX_ITaperDelegate
{
public:
  explicit ParamTaper(const IParam& param) : mParam(param) {}
  double GetMinimumValue() const override { return mParam.GetMin(); }
  double GetMaximumValue() const override { return mParam.GetMax(); }
  double ConstrainRealValue(double value) const override { return mParam.Constrain(value); }
  double NormalizedToReal(double normalizedValue) const override { return mParam.Constrain(mParam.FromNormalized(normalizedValue)); }
  double RealToNormalized(double realValue) const override { return mParam.ToNormalized(realValue); }

private:
  const IParam& mParam;
};

/** The host's text: two decimals for a continuous slot, a whole number for an integer one, then the label. */
class ParamDisplay : public AAX_IDisplayDelegate
{
public:
  explicit ParamDisplay(const IParam& param) : mParam(param) {}
  bool ValueToString(double realValue, std::string* text) const override
  {
    if (!text) return false;
    char buffer[64];
    if (mParam.Type() == IParam::kTypeDouble)
      std::snprintf(buffer, sizeof buffer, "%.2f", realValue);
    else
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(std::round(realValue)));
    *text = buffer;
    if (*mParam.GetLabel())
    {
      *text += ' ';
      *text += mParam.GetLabel();
    }
    return true;
  }

private:
  const IParam& mParam;
};

// Continuous host parameters get the host's usual resolution.
constexpr int32_t kContinuousSteps = 128;
} // namespace

IPlugAAX::IPlugAAX(const InstanceInfo& info, const Config& config) : IPlugAPIBase(config), IPlugProcessor(config)
{
  (void)info;
}

IPlugAAX::~IPlugAAX() = default;

void IPlugAAX::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  if (AAX_IController* controller = Controller()) controller->SetSignalLatency(latency);
}

AAX_CParamID IPlugAAX::GetHostParamID(int paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mHostParamOfSlot.size())) return nullptr;
  const int hostIdx = mHostParamOfSlot[static_cast<size_t>(paramIdx)];
  return hostIdx < 0 ? nullptr : ParameterAtIndex(hostIdx)->Identifier();
}

int IPlugAAX::GetParamIdxFromHostID(AAX_CParamID identifier) const
{
  int32_t hostIdx = -1;
  if (GetParameterIndex(identifier, &hostIdx) != AAX_SUCCESS) return -1;
  return hostIdx < static_cast<int32_t>(mSlotOfHostParam.size()) ? mSlotOfHostParam[static_cast<size_t>(hostIdx)] : -1;
}

AAX_Result IPlugAAX::EffectInit()
{
  RemoveAllParameters();
  mSlotOfHostParam.clear();
  mHostParamOfSlot.assign(static_cast<size_t>(NParams()), -1);

  for (int i = 0; i < NParams(); ++i)
  {
    const IParam& param = *GetParam(i);
    if (param.Type() == IParam::kTypeNone) continue;
    const std::string identifier = std::to_string(i + 1);
    const bool continuous = param.Type() == IParam::kTypeDouble;
    const int32_t steps = continuous ? kContinuousSteps : static_cast<int32_t>(std::lround(param.GetRange() / param.GetStep())) + 1;
    AAX_CParameter* published = AddParameter(std::make_unique<AAX_CParameter>(
      identifier.c_str(), param.GetName(), param.GetDefault(true), std::make_unique<ParamTaper>(param),
      std::make_unique<ParamDisplay>(param), steps, param.GetCanAutomate()));
    published->SetNormalizedValue(param.GetNormalized());
    mHostParamOfSlot[static_cast<size_t>(i)] = static_cast<int>(mSlotOfHostParam.size());
    mSlotOfHostParam.push_back(i);
  }

  AddParameter(std::make_unique<AAX_CParameter>(
    kAAX_ParamID_MasterBypass, "Master Bypass", 0.0, std::make_unique<AAX_CLinearTaperDelegate>(0.0, 1.0),
    std::make_unique<AAX_CBinaryDisplayDelegate>("off", "on"), 2, true))
    ->SetNormalizedValue(IsMasterBypassed() ? 1.0 : 0.0);

  AAX_IController* controller = Controller();
  AAX_CSampleRate sampleRate = 0.0;
  if (controller->GetSampleRate(&sampleRate) == AAX_SUCCESS && sampleRate > 0.0) SetSampleRate(sampleRate);

  AAX_EStemFormat inputFormat = AAX_eStemFormat_None;
  AAX_EStemFormat outputFormat = AAX_eStemFormat_None;
  controller->GetInputStemFormat(&inputFormat);
  controller->GetOutputStemFormat(&outputFormat);
  SetChannelConnections(AAX_STEM_FORMAT_CHANNEL_COUNT(inputFormat), AAX_STEM_FORMAT_CHANNEL_COUNT(outputFormat));

  OnReset();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue,
                                                    AAX_EUpdateSource source)
{
  AAX_CParameter* published = FindParameter(identifier);
  if (!published) return AAX_ERROR_INVALID_PARAMETER_ID;

  const int paramIdx = GetParamIdxFromHostID(identifier);
  if (paramIdx < 0)
  {
    // The master bypass belongs to no slot.
    published->SetNormalizedValue(normalizedValue);
    mMasterBypass.store(published->GetNormalizedValue() >= 0.5, std::memory_order_relaxed);
    return AAX_SUCCESS;
  }

  (void)source;
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  PublishSlotValue(paramIdx, *published);
  QueueParamChangeForUI(paramIdx);
  OnParamChange(paramIdx);
  return AAX_SUCCESS;
}

double IPlugAAX::PublishSlotValue(int paramIdx, AAX_CParameter& published)
{
  // A host set, a restore and an edit may publish one slot at once. Each stores, then looks at the
  // slot again and publishes anew if it moved, so the later store never carries an older read. The
  // fences order the caller's store to the slot before ours, and ours before the second look (x86
  // may otherwise answer the look before the store is seen elsewhere).
  const IParam& param = *GetParam(paramIdx);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (double value = param.Value();;)
  {
    const double normalized = param.ToNormalized(value);
    published.SetNormalizedValue(normalized);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const double latest = param.Value();
    if (latest == value) return normalized;
    value = latest;
  }
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx)
{
  AAX_CParamID identifier = GetHostParamID(paramIdx);
  if (AAX_IAutomationDelegate* automation = AutomationDelegate(); automation && identifier)
    automation->PostTouchRequest(identifier);
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  AAX_CParamID identifier = GetHostParamID(paramIdx);
  if (!identifier) return;
  // The host is asked for the edit's value; what is published follows the slot, which a host
  // thread may have changed since.
  PublishSlotValue(paramIdx, *FindParameter(identifier));
  if (AAX_IAutomationDelegate* automation = AutomationDelegate())
    automation->PostSetValueRequest(identifier, normalizedValue);
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx)
{
  AAX_CParamID identifier = GetHostParamID(paramIdx);
  if (AAX_IAutomationDelegate* automation = AutomationDelegate(); automation && identifier)
    automation->PostReleaseRequest(identifier);
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* numChunks) const
{
  if (!numChunks) return AAX_ERROR_NULL_OBJECT;
  *numChunks = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const
{
  if (!chunkID) return AAX_ERROR_NULL_OBJECT;
  if (index != 0)
  {
    *chunkID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *chunkID = ChunkID();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const
{
  if (!size) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != ChunkID())
  {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  IByteChunk state;
  SerializeState(state);
  *size = static_cast<uint32_t>(state.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const
{
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != ChunkID()) return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk state;
  SerializeState(state);
  chunk->fChunkID = chunkID;
  chunk->fManufacturerID = static_cast<AAX_CTypeID>(GetMfrID());
  chunk->fProductID = static_cast<AAX_CTypeID>(GetUniqueID());
  chunk->fSize = state.Size();
  chunk->fData.assign(state.GetData(), state.GetData() + state.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
{
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != ChunkID()) return AAX_ERROR_INVALID_CHUNK_ID;

  IByteChunk state;
  state.PutBytes(chunk->fData.data(), chunk->ReadableSize());
  UnserializeState(state, 0);

  // Tell the host every host parameter's new value.
  AAX_IAutomationDelegate* automation = AutomationDelegate();
  for (size_t hostIdx = 0; hostIdx < mSlotOfHostParam.size(); ++hostIdx)
  {
    AAX_CParameter* published = ParameterAtIndex(static_cast<int32_t>(hostIdx));
    const double normalized = PublishSlotValue(mSlotOfHostParam[hostIdx], *published);
    if (automation) automation->PostCurrentValue(published->Identifier(), normalized);
  }

  // Refresh an open editor (the delegate hands values from other threads to the editor's own timer,
  // and does nothing while the editor is closed).
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);

  RaiseNumberOfChanges();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const
{
  if (!chunk || !isEqual) return AAX_ERROR_NULL_OBJECT;
  if (chunk->fChunkID != ChunkID())
  {
    *isEqual = 1;
    return AAX_SUCCESS;
  }

  IByteChunk stored;
  stored.PutBytes(chunk->fData.data(), chunk->ReadableSize());
  // The slot values sit after the editor's three fields (width, height, scale).
  constexpr int kFirstValuePos = 12;
  *isEqual = 1;
  for (int i = 0; i < NParams(); ++i)
  {
    double value = 0.0;
    // A value the chunk does not hold cannot match.
    if (stored.Get(&value, kFirstValuePos + 8 * i) < 0)
    {
      *isEqual = 0;
      break;
    }
    const float storedValue = ToFloat(value);
    const float currentValue = ToFloat(GetParam(i)->Value());
    if (!(std::fabs(storedValue - currentValue) < 1e-5))
    {
      *isEqual = 0;
      break;
    }
  }
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data, uint32_t* dataWritten) const
{
  if (dataBlockID != AAX_eCustomData_MeterValues || !mMeterValuesFunc)
    return AAX_CEffectParameters::GetCustomData(dataBlockID, dataSize, data, dataWritten);
  if (!dataWritten || (dataSize > 0 && !data)) return AAX_ERROR_NULL_OBJECT;
  double values[kMaxPublishedMeters];
  const int room = static_cast<int>(std::min<uint32_t>(dataSize / sizeof(double), kMaxPublishedMeters));
  const int filled = std::clamp(mMeterValuesFunc(values, room), 0, room);
  if (filled > 0) std::memcpy(data, values, static_cast<size_t>(filled) * sizeof(double));
  *dataWritten = static_cast<uint32_t>(filled) * sizeof(double);
  return AAX_SUCCESS;
}
} // namespace iplug
