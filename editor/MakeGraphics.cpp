/*
 * Creates the graphics object at the configured size, frame rate and scale, and gives it a tick
 * function that moves the needles.
 */
#include "Config.h"
#include "Editor.h"
#include "IGraphicsLinux.h"
#include "NeedleMeters.h"
#include "VARNEL.h"

namespace iplug::igraphics
{
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
{
  IGraphicsMac* pGraphics = new IGraphicsMac(dlg, w, h, fps, scale);
  pGraphics->SetBundleID(BUNDLE_ID);
  pGraphics->SetSharedResourcesSubPath(SHARED_RESOURCES_SUBPATH);
  return pGraphics;
}
} // namespace iplug::igraphics

iplug::igraphics::IGraphics* MakeEditorGraphics::operator()() const
{
  iplug::igraphics::IGraphics* pGraphics =
    iplug::igraphics::MakeGraphics(*plugin, PLUG_WIDTH, PLUG_HEIGHT, PLUG_FPS, PLUG_SCALE);
  // The tick function keeps the plug-in pointer, so the plug-in must outlive the graphics object.
  pGraphics->SetTickFunction(NeedleUpdate{plugin});
  return pGraphics;
}
