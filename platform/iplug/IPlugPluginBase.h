#pragma once
// The plug-in base: the configuration record's values and the parameter
// values in state chunks.
#include <string>

#include "IGraphicsEditorDelegate.h"
#include "IPlugStructs.h"

namespace iplug
{
class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  /** Appends every slot's real value as a 64-bit float, in slot order. */
  bool SerializeParams(IByteChunk& chunk) const;
  /** Reads slot values from startPos (each stepped and clamped by its slot; a value that is not a number is
      skipped), then runs OnParamChange for every slot; returns the position after the last value or -1. */
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  /** The plug-in's whole state; by default its parameter values. */
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  /** Notification that a slot's value changed (defined by IPlugAPIBase). */
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }

  int NPresets() const { return mNPresets; }

private:
  int mNPresets;
};
} // namespace iplug
