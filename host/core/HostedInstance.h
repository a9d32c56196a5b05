#pragma once
// The host side of one plug-in instance: what an AAX host does with it.
// It creates the instance through a creation procedure, initialises it for a
// mono or stereo layout at a sample rate (acting as its controller and its
// automation delegate), sets and reads host parameters, moves state chunks,
// asks for the published meter values, and renders blocks of audio through
// a renderer. It reaches the instance only through the SDK's interfaces.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AAX.h"
#include "AAX_IEffectParameters.h"

namespace host
{
enum class Layout
{
  kMono,
  kStereo
};

/** A host parameter as the host lists it. */
struct HostParameter
{
  std::string id;
  std::string name;
  double defaultNormalized = 0.0;
  double defaultValue = 0.0;
  double minValue = 0.0;
  double maxValue = 0.0;
  /** The unit that the host's display text shows after the number (may be empty). */
  std::string label;
  int32_t numberOfSteps = 0;
  bool automatable = false;
};

/** What the instance posted to the host's automation. */
struct AutomationPost
{
  enum Kind
  {
    kTouch,
    kSetValue,
    kCurrentValue,
    kRelease
  };
  Kind kind;
  std::string id;
  double normalizedValue;
};

class HostedInstance
{
public:
  /** Creates one instance object; returns null (or throws) when creation fails. */
  using CreateProc = std::function<AAX_IEffectParameters*()>;

  /** Carries blocks to the instance (through a bundle's process procedure, say). */
  class Renderer
  {
  public:
    virtual ~Renderer() = default;
    /** At initialisation, before the instance's own: false if it cannot render the layout. */
    virtual bool Prepare(AAX_IEffectParameters* effect, Layout layout) = 0;
    virtual void Render(const float* const* in, const float* sideChain, float* const* out, int nFrames) = 0;
  };

  /** An instance made by create whose blocks go through renderer. Throws std::runtime_error if create
      yields none or there is no renderer. */
  HostedInstance(CreateProc create, std::unique_ptr<Renderer> renderer);
  virtual ~HostedInstance();
  HostedInstance(const HostedInstance&) = delete;
  HostedInstance& operator=(const HostedInstance&) = delete;

  /** The host's initialisation: layout, sample rate, whether a side-chain is routed. */
  AAX_Result Initialize(Layout layout, double sampleRate, bool sideChainConnected = false);

  // Host parameters, in publishing order (the master bypass last).
  std::vector<HostParameter> ListParameters() const;
  /** An identifier, or the identifier of the parameter with that name; empty when neither exists. */
  std::string ResolveParameter(const std::string& idOrName) const;
  AAX_Result SetNormalized(const std::string& idOrName, double normalizedValue);
  /** A real value, turned into the normalised one through the parameter's taper. */
  AAX_Result SetValue(const std::string& idOrName, double realValue);
  double GetNormalized(const std::string& idOrName) const;
  double GetValue(const std::string& idOrName) const;
  /** The host's display text of the current value. */
  std::string GetDisplay(const std::string& idOrName) const;
  double NormalizedToValue(const std::string& idOrName, double normalizedValue) const;
  double ValueToNormalized(const std::string& idOrName, double realValue) const;
  AAX_Result SetMasterBypass(bool bypassed);

  // The state chunk. chunkID 0 stands for the plug-in's first chunk.
  AAX_CTypeID ChunkID() const { return mChunkID; }
  AAX_Result GetChunk(std::vector<uint8_t>& data, AAX_CTypeID chunkID = 0) const;
  AAX_Result SetChunk(const std::vector<uint8_t>& data, AAX_CTypeID chunkID = 0);
  AAX_Result CompareChunk(const std::vector<uint8_t>& data, bool& isEqual, AAX_CTypeID chunkID = 0) const;

  /** The latency the plug-in last told the host. */
  int32_t ReportedLatency() const;
  int32_t NumberOfChanges() const;
  /** Takes what the instance posted to the host's automation so far. */
  std::vector<AutomationPost> TakeAutomationPosts();

  /** The two meter values (Int stage, Int/Ext stage) the instance published after its last block,
      asked for as custom data; false, leaving both alone, when the instance does not answer. */
  bool ReadMeters(double& meterInt, double& meterIntExt) const;

  /** One block: a buffer per main channel of the layout. sideChain reaches the plug-in only when
      Initialize said a side-chain is routed; otherwise the plug-in sees none. */
  void Render(const float* const* in, const float* sideChain, float* const* out, int nFrames);

  AAX_IEffectParameters* Effect() const { return mEffect.get(); }

private:
  struct Controller;
  struct Automation;

  /** The parameters the instance publishes, in publishing order, with their identifiers. */
  std::vector<std::pair<std::string, const AAX_IParameter*>> PublishedParameters() const;
  const AAX_IParameter* Parameter(const std::string& idOrName) const;
  AAX_CTypeID Resolve(AAX_CTypeID chunkID) const { return chunkID ? chunkID : mChunkID; }

  std::unique_ptr<Controller> mController;
  std::unique_ptr<Automation> mAutomation;
  // Declared before the instance: whatever keeps the instance's code loaded outlives it.
  std::unique_ptr<Renderer> mRenderer;
  std::unique_ptr<AAX_IEffectParameters> mEffect;
  AAX_CTypeID mChunkID = 0;
};
} // namespace host
