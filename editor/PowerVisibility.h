#pragma once
// The Power switch's animation function: while Power is off, the External
// Sidechain switch and the six character switches are hidden.
namespace iplug::igraphics
{
class IControl;
class IGraphics;
} // namespace iplug::igraphics

struct PowerVisibilityAnimationFunc
{
  /** The graphics object given to the layout; it owns the switch, so it outlives every call. */
  iplug::igraphics::IGraphics* graphics;
  void operator()(iplug::igraphics::IControl* pControl) const;
};
