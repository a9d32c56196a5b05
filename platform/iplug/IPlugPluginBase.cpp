#include "IPlugPluginBase.h"

#include <bit>
#include <cmath>

namespace iplug
{
static_assert(std::endian::native == std::endian::little, "state chunks are little-endian");

IPluginBase::IPluginBase(int nParams, int nPresets) : igraphics::IGEditorDelegate(nParams), mNPresets(nPresets) {}

IPluginBase::~IPluginBase() = default;

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = GetParam(i)->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    // Slots after the last whole value keep theirs; so does a slot whose stored value is not a number.
    if (pos >= 0 && !std::isnan(value)) GetParam(i)->Set(value);
  }
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
  return pos;
}
} // namespace iplug
