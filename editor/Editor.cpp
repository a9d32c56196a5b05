#include "Editor.h"

// Replaced by the editor's own make-graphics and layout functions.
iplug::igraphics::IGraphics* MakeEditorGraphics::operator()() const { return nullptr; }

void LayoutEditor(iplug::igraphics::IGraphics* pGraphics) { (void)pGraphics; }
