/*
 * Gives a HostedInstance a renderer that casts the effect to the framework's class once, then
 * hands it each block directly.
 */
#include "LinkedInstance.h"

namespace testsupport
{
namespace
{
/** The framework's own render call, as the bundle's process procedure makes it. */
class DirectRenderer final : public host::HostedInstance::Renderer
{
public:
  bool Prepare(AAX_IEffectParameters* effect, host::Layout) override
  {
    // Render uses this pointer unchecked, so Prepare must have returned true first; an effect of
    // another class gives null and false.
    mPlugin = dynamic_cast<iplug::IPlugAAX*>(effect);
    return mPlugin != nullptr;
  }
  void Render(const float* const* in, const float* sideChain, float* const* out, int nFrames) override
  {
    mPlugin->RenderAudio(in, sideChain, out, nFrames);
  }

private:
  iplug::IPlugAAX* mPlugin = nullptr;
};
} // namespace

LinkedInstance::LinkedInstance(CreateProc create) : HostedInstance(std::move(create), std::make_unique<DirectRenderer>())
{
}

iplug::IPlugAAX* LinkedInstance::Plugin() const { return dynamic_cast<iplug::IPlugAAX*>(Effect()); }
} // namespace testsupport
