#pragma once
// What the editor tests share: a temporary folder, a bundle resources folder
// with the artwork and the font, an instance hosted as a host does with its
// editor opened headless, and mouse gestures on controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LinkedInstance.h"
#include "IControl.h"
#include "IControls.h"
#include "IGraphicsCairo.h"
#include "VARNEL.h"

namespace editortest
{
namespace fs = std::filesystem;
using namespace iplug::igraphics;

/** A fresh folder, removed with everything in it at the end. */
class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return mPath; }
  std::string operator/(const std::string& name) const { return (mPath / name).string(); }

private:
  fs::path mPath;
};

/** The project's artwork folder and the font the bundle carries. */
fs::path ArtworkDir();
fs::path FontFile();

/** A folder with the seven bitmaps (both scales) and the font, registered as the bundle's resources. */
const fs::path& BundleResources();
/** Registers a folder as the bundle's resources (empty: the shared one above). */
void UseBundleResources(const fs::path& dir);

/** Writes a PNG strip of `frames` solid frames, frame k coloured colours[k] (0xAARRGGBB). */
void WriteStrip(const std::string& path, int width, int frameHeight, const std::vector<uint32_t>& colours);

/** The centre of a control's rectangle. */
inline float CX(const IControl& c) { return c.GetRECT().MW(); }
inline float CY(const IControl& c) { return c.GetRECT().MH(); }

class EditorFixture : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  /** Opens the editor with no screen (or a screen of the given scale) and runs the first tick. */
  IGraphicsCairo* Open(float screenScale = 1.f);
  void Close() { plug->CloseWindow(); }
  IGraphicsCairo* UI() const { return dynamic_cast<IGraphicsCairo*>(plug->GetUI()); }
  /** Redraw ticks and the 20 ms timer, run directly. */
  void Tick(int n = 1);
  void Timer() { plug->OnParamChangeTimer(); }

  IControl* Control(int index) const { return UI()->GetControl(index); }
  /** The control that edits a slot (the OFF indicator is not one). */
  IControl* Editor(int paramIdx) const;

  void Click(IControl* c, const IMouseMod& mod = IMouseMod(true));
  void DoubleClick(IControl* c);
  /** Presses on the control, moves by dY points in `steps` equal movements, releases. */
  void Drag(IControl* c, float dY, int steps = 10, const IMouseMod& mod = IMouseMod(true));
  void Wheel(IControl* c, float delta, const IMouseMod& mod = IMouseMod(false));

  /** A real value through the host's road, as automation would. */
  void HostSet(int paramIdx, double realValue);

  std::unique_ptr<testsupport::LinkedInstance> instance;
  VARNEL* plug = nullptr;
};
} // namespace editortest
