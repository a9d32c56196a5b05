#pragma once
// The framework's AAX editor object: opens the plug-in's editor in the view
// container the host gives, closes it when the container goes, and runs the
// editor's timers at the host's timer wakeups.
#include "AAX_CEffectGUI.h"

namespace iplug
{
class IPlugAPIBase;

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI
{
public:
  AAX_CEffectGUI_IPLUG();
  ~AAX_CEffectGUI_IPLUG() override;

  /** The GUI creation procedure that the host description registers. */
  static AAX_IEffectGUI* Create();

  AAX_Result GetViewSize(AAX_Point* size) const override;
  /** Main thread: the open editor's events, redraw tick and 20 ms timer. */
  AAX_Result TimerWakeup() override;

  /** The editor's view while it is open, else null. */
  void* GetView() const { return mView; }

protected:
  void CreateViewContainer() override;
  void DeleteViewContainer() override;

private:
  IPlugAPIBase* Plug() const;

  void* mView = nullptr;
};
} // namespace iplug
