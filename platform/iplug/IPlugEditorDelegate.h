#pragma once
// The editor delegate: the plug-in as the editor sees it. It owns the
// parameter objects and carries values between the editor and the plug-in.
#include <memory>
#include <vector>

#include "IPlugParameter.h"
#include "IPlugStructs.h"

namespace iplug
{
class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  IParam* GetParam(int paramIdx) { return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr; }
  const IParam* GetParam(int paramIdx) const { return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr; }
  int NParams() const { return static_cast<int>(mParams.size()); }

  /** Opens the editor inside a host view; returns the editor's view or null. */
  virtual void* OpenWindow(void* pParent) { (void)pParent; return nullptr; }
  virtual void CloseWindow() {}

  /** Called once the editor is open: pushes every slot's value to its controls. */
  virtual void OnUIOpen();
  virtual void OnUIClose() {}

  /** Sets every control bound to paramIdx to value (real or normalised). */
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) { (void)paramIdx; (void)value; (void)normalized; }

  /** The editor's edit road to the host: touch, value (normalised), release. */
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) { (void)paramIdx; (void)normalizedValue; }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }

  /** Main thread, while the editor is open (its 20 ms timer): hands the values that the host
      changed since the last call to the controls bound to their slots. */
  virtual void TransmitHostParamChangesToUI() {}

  /** Editor part of the state: appended to / read from a chunk. */
  virtual bool SerializeEditorState(IByteChunk& chunk) const { (void)chunk; return true; }
  virtual int UnserializeEditorState(const IByteChunk& chunk, int startPos) { (void)chunk; return startPos; }

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};
} // namespace iplug
