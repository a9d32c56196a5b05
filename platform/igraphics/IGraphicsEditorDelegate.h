#pragma once
// The editor delegate of the drawing layer: holds the make-graphics and the
// layout functions, opens and closes the editor, and remembers the editor's
// size and scale while it is closed.
#include <functional>
#include <memory>

#include "IPlugEditorDelegate.h"

namespace iplug::igraphics
{
class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  /** Width, height (int32) and draw scale (float) of the open editor, else the remembered ones. */
  bool SerializeEditorState(IByteChunk& chunk) const override;
  /** Reads the three editor fields; resizes an open editor or replaces the remembered values. Returns the next position or -1. */
  int UnserializeEditorState(const IByteChunk& chunk, int startPos) override;

  /** Calls the make-graphics function. */
  virtual IGraphics* CreateGraphics();
  /** Calls the layout function. */
  virtual void LayoutUI(IGraphics* pGraphics);

  IGraphics* GetUI() const { return mGraphics.get(); }

  int GetRememberedWidth() const { return mRememberedWidth; }
  int GetRememberedHeight() const { return mRememberedHeight; }
  float GetRememberedScale() const { return mRememberedScale; }

  std::function<IGraphics*()> mMakeGraphicsFunc = nullptr;
  std::function<void(IGraphics*)> mLayoutFunc = nullptr;

private:
  std::unique_ptr<IGraphics> mGraphics;
  bool mClosing = false;
  int mRememberedWidth = 0;
  int mRememberedHeight = 0;
  float mRememberedScale = 0.f;
};
} // namespace iplug::igraphics
