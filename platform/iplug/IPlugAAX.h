#pragma once
// The framework's AAX layer: the plug-in as the AAX host sees it.
#include <atomic>
#include <functional>
#include <vector>

#include "AAX_CEffectParameters.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug
{
class IPlugAAX;

/** The factory the creation procedure calls; defined by the plug-in. */
IPlugAAX* MakePlug(const InstanceInfo& info);

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CEffectParameters
{
public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  /** The creation procedure the host description registers: a new instance through MakePlug.
      Inline: the program's code that takes its address also carries the call of its factory. */
  static AAX_CEffectParameters* Create() { return MakePlug(InstanceInfo()); }

  /** Records the latency (IPlugProcessor) and tells the host. */
  void SetLatency(int latency) override;

  /** The host's render call: one 32-bit buffer per connected channel; sideChain is null while the host routes none. */
  void RenderAudio(const float* const* inputs, const float* sideChain, float* const* outputs, int nFrames);

  /** State of the framework's own "Master Bypass" host parameter. */
  bool IsMasterBypassed() const { return mMasterBypass.load(std::memory_order_relaxed); }

  /** The host parameter identifier of a slot ("1" for slot 0), or null for a slot with no host parameter. */
  AAX_CParamID GetHostParamID(int paramIdx) const;
  /** The slot of a host parameter identifier, or -1 (also for the master bypass). */
  int GetParamIdxFromHostID(AAX_CParamID identifier) const;

  // The chunk calls: the one chunk is the plug-in's state under its unique ID.
  AAX_Result GetNumberOfChunks(int32_t* numChunks) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const override;

  /** Answers AAX_eCustomData_MeterValues through mMeterValuesFunc; no other type. */
  AAX_Result GetCustomData(AAX_CTypeID dataBlockID, uint32_t dataSize, void* data, uint32_t* dataWritten) const override;

  /** Largest number of meter values a plug-in publishes to the host. */
  static constexpr int kMaxPublishedMeters = 16;
  /** Registered by a plug-in that publishes meter values: fills at most maxValues of them and returns
      how many it filled. Called on any thread; must neither lock nor allocate. */
  std::function<int(double* values, int maxValues)> mMeterValuesFunc = nullptr;

protected:
  /** Publishes the host parameters, takes the host's sample rate and channels, calls OnReset once. */
  AAX_Result EffectInit() override;
  /** A host change: slot value through its shape and rules, queued for the editor, then OnParamChange. */
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalizedValue,
                                            AAX_EUpdateSource source) override;

  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  std::atomic<bool> mMasterBypass{false};

private:
#ifdef VARNEL_LAYOUT_VARIANT
  // Only in a build made to differ inside (a test's): no host may rely on where an object keeps its data.
  double mLayoutVariant[3] = {};
#endif
  AAX_CTypeID ChunkID() const { return static_cast<AAX_CTypeID>(GetUniqueID()); }
  /** Publishes a slot's value to its host parameter, following the slot if another thread changes it
      meanwhile; returns the normalised value left published. */
  double PublishSlotValue(int paramIdx, AAX_CParameter& published);

  // Slot of each published host parameter, in publishing order, and the reverse.
  std::vector<int> mSlotOfHostParam;
  std::vector<int> mHostParamOfSlot;
};
} // namespace iplug
