/*
 * Ties the host's view container to the plug-in's editor. Creating the container opens the editor
 * in the host's window or pixel buffer and installs a callback that lets the editor resize the
 * host view; deleting it closes the editor and removes the callback. The plug-in is looked up
 * afresh on each use, and a non-null mView marks an editor as open. Timer wakeups drive the
 * editor's run loop.
 */
#include "IPlugAAX_GUI.h"

#include "AAX_IEffectParameters.h"
#include "AAX_IViewContainer.h"
#include <cstdint>

#include "IGraphics.h"
#include "IGraphicsLinux.h"
#include "IGraphicsRunLoop.h"
#include "IPlugAPIBase.h"

namespace iplug
{
AAX_CEffectGUI_IPLUG::AAX_CEffectGUI_IPLUG() = default;

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  // A host that drops the object with its view still open closes it here.
  if (mView) DeleteViewContainer();
}

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create() { return new AAX_CEffectGUI_IPLUG(); }

// Yields null when the parameters object is absent or is no IPlugAPIBase, so callers check the
// result.
IPlugAPIBase* AAX_CEffectGUI_IPLUG::Plug() const { return dynamic_cast<IPlugAPIBase*>(GetEffectParameters()); }

namespace
{
/** The drawing layer's parent view for what the host's container holds. */
igraphics::LinuxParentView ParentView(AAX_IViewContainer& container)
{
  igraphics::LinuxParentView parent;
  switch (container.GetType())
  {
  case AAX_eViewContainer_Type_XWindow:
    parent.window = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(container.GetPtr()));
    break;
  case AAX_eViewContainer_Type_PixelBuffer:
    parent.pixels = static_cast<AAX_SViewPixelBuffer*>(container.GetPtr());
    if (parent.pixels) parent.backingScale = parent.pixels->screenScale;
    break;
  default:
    break;
  }
  return parent;
}
} // namespace

void AAX_CEffectGUI_IPLUG::CreateViewContainer()
{
  IPlugAPIBase* plug = Plug();
  AAX_IViewContainer* container = GetViewContainer();
  if (!plug || !container || mView) return;
  const Config& config = plug->GetConfig();
  plug->SetEditorSizeConstraints(config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight, config.plugMaxHeight);
  // The callback keeps a plain pointer to the container, so it must be cleared once the container
  // can go: here on a failed open, otherwise in DeleteViewContainer.
  plug->mHostViewResizeFunc = [container](int viewWidth, int viewHeight) {
    AAX_Point size;
    size.horz = static_cast<float>(viewWidth);
    size.vert = static_cast<float>(viewHeight);
    container->SetViewSize(size);
  };
  igraphics::LinuxParentView parent = ParentView(*container);
  mView = plug->OpenWindow(&parent);
  if (!mView)
  {
    plug->mHostViewResizeFunc = nullptr;
    return;
  }
  if (const igraphics::IGraphics* ui = plug->GetUI())
    plug->mHostViewResizeFunc(ui->WindowWidth(), ui->WindowHeight());
}

void AAX_CEffectGUI_IPLUG::DeleteViewContainer()
{
  IPlugAPIBase* plug = Plug();
  // Cleared before the null check so that GetView reports a closed editor even when no plug-in is
  // reachable.
  mView = nullptr;
  if (!plug) return;
  plug->CloseWindow();
  plug->mHostViewResizeFunc = nullptr;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* size) const
{
  if (!size) return AAX_ERROR_NULL_OBJECT;
  *size = AAX_Point{};
  // An open editor gives its live size, a closed one the configured size; with no plug-in the size
  // stays zero and the call still succeeds.
  if (const IPlugAPIBase* plug = Plug(); plug && plug->GetUI())
  {
    size->horz = static_cast<float>(plug->GetUI()->WindowWidth());
    size->vert = static_cast<float>(plug->GetUI()->WindowHeight());
  }
  else if (plug)
  {
    size->horz = static_cast<float>(plug->GetConfig().plugWidth);
    size->vert = static_cast<float>(plug->GetConfig().plugHeight);
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
  igraphics::RunLoop::Main().Wakeup();
  return AAX_SUCCESS;
}
} // namespace iplug
