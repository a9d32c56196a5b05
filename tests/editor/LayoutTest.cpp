// The layout: the 29 controls of the control table in order, their classes,
// positions, bitmaps, slots and functions, and what opening gives them.
#include <cmath>

#include "EditorTestSupport.h"
#include "LayoutTable.h"

namespace editortest
{
namespace
{
using varnel_editor::ControlSpec;
using varnel_editor::kLayoutControls;

// The tests here open the headless editor and compare its live controls with the rows of
// kLayoutControls, so the table is the reference for order, class, position, artwork, slot and
// attached functions. A row names a bitmap but not its size; the size comes from Artwork as one
// frame in points and is added to the row's position to give the expected rectangle. Other tests
// follow slot values into the controls at opening, through a close and reopen, and across resizes.
struct Expected
{
  const char* bitmap;
  int frameW, frameH;
};

// Any name not listed gets the size of OVER.png, so a new bitmap needs its own line here or the
// rectangle check compares against 40 x 16.
Expected Artwork(const char* file)
{
  const std::string f = file;
  if (f == "KNOB.png") return {file, 70, 70};
  if (f == "SCREW.png") return {file, 40, 40};
  if (f == "SWITCH.png") return {file, 30, 44};
  if (f == "NEEDLE.png") return {file, 150, 80};
  if (f == "OFF.png") return {file, 36, 20};
  return {file, 40, 16}; // OVER.png
}

class LayoutTest : public EditorFixture
{
};

TEST_F(LayoutTest, ControlListFollowsTheControlTable)
{
  IGraphicsCairo* ui = Open();
  // Fatal on purpose: the loop below indexes controls up to 28.
  ASSERT_EQ(ui->NControls(), 29);

  // Control 0: the background, bound to nothing, filling the surface.
  auto* bg = dynamic_cast<IBitmapControl*>(Control(0));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->GetParamIdx(), iplug::kNoParameter);
  EXPECT_EQ(bg->GetRECT(), IRECT(0, 0, 998, 386));
  EXPECT_STREQ(bg->GetBitmap().GetResourceName(), "BG.png");
  EXPECT_EQ(bg->GetBitmap().N(), 1);

  for (int i = 1; i <= 28; ++i)
  {
    // The background is control 0 and has no row in the table, so control i matches row i - 1.
    SCOPED_TRACE(kLayoutControls[i - 1].what);
    const ControlSpec& spec = kLayoutControls[i - 1];
    IControl* c = Control(i);
    auto* bitmapControl = dynamic_cast<IBitmapControl*>(c);
    ASSERT_NE(bitmapControl, nullptr);
    auto* knob = dynamic_cast<IBKnobControl*>(c);
    auto* sw = dynamic_cast<IBSwitchControl*>(c);
    switch (spec.cls)
    {
      case varnel_editor::kKnob:
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
        EXPECT_EQ(knob->GetGearing(), 4.0);
        break;
      case varnel_editor::kSwitch:
        EXPECT_NE(sw, nullptr);
        break;
      // A plain bitmap must be neither subclass, and it ignores the mouse, so it displays a slot
      // without editing it.
      case varnel_editor::kBitmap:
        EXPECT_EQ(knob, nullptr);
        EXPECT_EQ(sw, nullptr);
        EXPECT_TRUE(c->GetIgnoreMouse());
        break;
    }
    const Expected art = Artwork(spec.bitmap);
    // The rectangle covers a single frame, not the whole strip: a KNOB.png control at (86, 67)
    // ends at (156, 137).
    EXPECT_EQ(c->GetRECT(), IRECT(spec.x, spec.y, spec.x + art.frameW, spec.y + art.frameH));
    EXPECT_STREQ(bitmapControl->GetBitmap().GetResourceName(), spec.bitmap);
    EXPECT_EQ(bitmapControl->GetBitmap().N(), spec.frames);
    EXPECT_FALSE(bitmapControl->GetBitmap().GetFramesAreHorizontal());
    EXPECT_EQ(c->GetParamIdx(), spec.paramIdx);
    EXPECT_EQ(c->GetTag(), iplug::kNoTag);
    EXPECT_STREQ(c->GetGroup(), "");
    // Comparing for equality checks both directions: a control whose row asks for no bubble must
    // not carry an action function either.
    EXPECT_EQ(static_cast<bool>(c->GetActionFunction()), spec.function == varnel_editor::kBubble);
    EXPECT_EQ(static_cast<bool>(c->GetAnimationFunction()), spec.function == varnel_editor::kPowerVisibility);
  }

  // Outside the list: one resizer and one bubble.
  EXPECT_NE(ui->GetCornerResizer(), nullptr);
  EXPECT_FALSE(ui->GetLayoutOnResize());
  EXPECT_EQ(ui->NBubbleControls(), 1);
  EXPECT_TRUE(ui->MouseOverEnabled());
  EXPECT_FALSE(ui->MultiTouchEnabled());
}

TEST_F(LayoutTest, EverySlotHasOneEditingControlAndEachFileIsDecodedOnce)
{
  IGraphicsCairo* ui = Open();
  for (int slot = 0; slot < kNumParams; ++slot)
  {
    int editing = 0, bound = 0;
    ui->ForControlWithParam(slot, [&](IControl& c) {
      ++bound;
      if (!c.GetIgnoreMouse()) ++editing;
    });
    SCOPED_TRACE(slot);
    // Slots from kNumHostParams upwards are display only: one control is bound to each, and it
    // ignores the mouse.
    EXPECT_EQ(editing, slot < kNumHostParams ? 1 : 0);
    EXPECT_EQ(bound, slot == kPower ? 2 : 1); // Power also drives the OFF indicator
  }
  // Seven files; the other 22 loads came from the cache.
  EXPECT_EQ(ui->NBitmapsDecoded(), 7);
}

TEST_F(LayoutTest, OpeningGivesEveryControlItsSlotsNormalisedValue)
{
  // Set before the editor exists, so the values can reach the controls only through opening; no
  // timer runs in this test.
  HostSet(kRatioInt, 4.0);
  HostSet(kHPFIntExt, 202.5); // 20 + 0.5^2 x 730
  HostSet(kPower, 0.0);
  Open();
  struct Case
  {
    int slot;
    double normalized;
  } cases[] = {
    {kThresholdInt, 1.0},
    {kRatioInt, std::pow(3.0 / 19.0, 1.0 / 1.5)},
    {kReleaseInt, std::pow(0.05 / 1.95, 1.0 / 1.75)},
    {kMakeUpInt, 0.5},
    {kHPFIntExt, 0.5},
    {kPower, 0.0},
    {kOversampling, 0.0},
    {kMeterInt, 0.0},
  };
  // Controls hold the normalised position, which undoes the slot's power curve: ratio 4 gives
  // (3/19)^(1/1.5), about 0.292. Power visits two controls, and both must read 0.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.slot);
    UI()->ForControlWithParam(c.slot, [&](IControl& control) { EXPECT_NEAR(control.GetValue(), c.normalized, 1e-12); });
  }
  // The OFF indicator is lit (frame 1) and the Power switch shows off.
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(1))->GetFrame(), 1);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(27))->GetFrame(), 1);
}

TEST_F(LayoutTest, ReopeningBuildsTheSameControlsWithTheCurrentValues)
{
  Open();
  // The knob is 40 points high and its gearing is 4, so 40 points of travel change the value by 40
  // / 40 / 4 = 0.25.
  Drag(Editor(kMixInt), 40.f); // one height down: 1.0 - 0.25
  Close();
  EXPECT_EQ(plug->GetUI(), nullptr);
  Open();
  ASSERT_EQ(UI()->NControls(), 29);
  // The control is looked up again because closing discarded the earlier ones; its value has to
  // come back from the slot.
  EXPECT_NEAR(Editor(kMixInt)->GetValue(), 0.75, 1e-12);
  EXPECT_NEAR(plug->GetParam(kMixInt)->Value(), 75.0, 1e-9);
  for (int i = 1; i <= 28; ++i) EXPECT_EQ(Control(i)->GetParamIdx(), kLayoutControls[i - 1].paramIdx);
}

TEST_F(LayoutTest, ResizingKeepsTheControls)
{
  IGraphicsCairo* ui = Open();
  std::vector<IControl*> before;
  for (int i = 0; i < ui->NControls(); ++i) before.push_back(Control(i));
  // Only the scale changes, once up and once down, while the logical size stays 998 x 386.
  ui->Resize(998, 386, 1.5f);
  ui->Resize(998, 386, 0.75f);
  ASSERT_EQ(ui->NControls(), 29);
  // Pointers are compared, so controls rebuilt with identical contents would still fail.
  for (int i = 0; i < ui->NControls(); ++i) EXPECT_EQ(Control(i), before[static_cast<size_t>(i)]);
}
} // namespace
} // namespace editortest
