#pragma once
// The editor's two functions, registered by the plug-in's constructor.
namespace iplug::igraphics
{
class IGraphics;
}
class VARNEL;

/** The make-graphics function: holds the plug-in object it was registered for. */
struct MakeEditorGraphics
{
  VARNEL* plugin;
  iplug::igraphics::IGraphics* operator()() const;
};

/** The layout function: fills a fresh 998 x 386 drawing surface. */
void LayoutEditor(iplug::igraphics::IGraphics* pGraphics);
