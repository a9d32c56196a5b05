// The editor's own behaviours: Power hides and shows seven switches, value
// bubbles show the edited parameter, the needles follow the meter values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "BubbleActions.h"
#include "EditorTestSupport.h"
#include "LayoutTable.h"
#include "NeedleMeters.h"

namespace editortest
{
namespace
{
using varnel_editor::kPowerHiddenSlots;

// Both directions are checked: the listed switches must match the expected state, and each other
// control must be visible in either state, so hiding too much fails as well.
class PowerVisibilityTest : public EditorFixture
{
protected:
  /** Hidden state of the seven switches, all alike or not. */
  void ExpectSevenHidden(bool hidden)
  {
    for (int slot : kPowerHiddenSlots)
      UI()->ForControlWithParam(slot, [&](IControl& c) { EXPECT_EQ(c.IsHidden(), hidden) << "slot " << slot; });
    // Nothing else ever hides.
    for (int i = 0; i < UI()->NControls(); ++i)
    {
      const int slot = Control(i)->GetParamIdx();
      if (std::find(std::begin(kPowerHiddenSlots), std::end(kPowerHiddenSlots), slot) == std::end(kPowerHiddenSlots))
      {
        EXPECT_FALSE(Control(i)->IsHidden()) << "control " << i;
      }
    }
  }
};

TEST_F(PowerVisibilityTest, PowerOffHidesTheSevenSwitchesAtTheNextTickWhateverChangedIt)
{
  enum Source
  {
    kClick,
    kHost,
    kRestore
  };
  // Each source gets a freshly opened editor, because the three reach the switch by different
  // roads. A click changes the control directly, while a host change or a restored chunk needs
  // Timer to carry the value to it.
  for (Source source : {kClick, kHost, kRestore})
  {
    SCOPED_TRACE(source);
    Open();
    ExpectSevenHidden(false);
    if (source == kClick)
      Click(Control(27));
    else if (source == kHost)
    {
      HostSet(kPower, 0.0);
      Timer(); // the host's change reaches the switch
    }
    else
    {
      std::vector<uint8_t> chunk = instance->GetChunk();
      const double off = 0.0;
      // The chunk is patched in place: the values lie as 8-byte doubles after the first 12 bytes,
      // so slot n starts at byte 12 + 8 * n, slot 2 for instance at byte 28.
      std::memcpy(chunk.data() + 12 + 8 * kPower, &off, sizeof off);
      instance->SetChunk(chunk);
      Timer();
    }
    // The switch already reads off while the seven are still visible: the value change itself
    // hides nothing, the redraw tick does.
    EXPECT_EQ(Control(27)->GetValue(), 0.0);
    ExpectSevenHidden(false); // not before the tick
    Tick();
    ExpectSevenHidden(true);
    // Back on through the host: shown again.
    HostSet(kPower, 1.0);
    // Timer has to come before Tick: it brings the host's value to the Power switch, and the tick
    // then sets the visibility.
    Timer();
    Tick();
    ExpectSevenHidden(false);
    Close();
  }
}

TEST_F(PowerVisibilityTest, HiddenSwitchesTakeNoClicksAndShowTheirNewValueWhenShown)
{
  Open();
  Click(Control(27));
  Tick();
  for (int slot : kPowerHiddenSlots)
  {
    IControl* sw = nullptr;
    UI()->ForControlWithParam(slot, [&](IControl& c) { sw = &c; });
    // Without a control for the slot the callback would leave sw null, and the mouse calls below
    // would dereference it.
    ASSERT_NE(sw, nullptr);
    UI()->OnMouseDown(CX(*sw), CY(*sw), IMouseMod(true));
    UI()->OnMouseUp(CX(*sw), CY(*sw), IMouseMod(true));
    EXPECT_EQ(plug->GetParam(slot)->Value(), 0.0) << slot;
    EXPECT_EQ(sw->GetValue(), 0.0) << slot;
  }
  // The host switches Opto Int/Ext on while it is hidden.
  HostSet(kOptoIntExt, 1.0);
  // The hidden switch still receives host values through Timer; the tick leaves it hidden because
  // Power is still off.
  Timer();
  Tick();
  IControl* opto = Control(24);
  EXPECT_TRUE(opto->IsHidden());
  EXPECT_EQ(opto->GetValue(), 1.0);
  Click(Control(27));
  Tick();
  EXPECT_FALSE(opto->IsHidden());
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(opto)->GetFrame(), 2);
}

TEST_F(PowerVisibilityTest, OpeningWithPowerOffHidesFromTheFirstTick)
{
  // No Timer is needed here: the change precedes the window, and the new controls start from the
  // parameter's current value.
  HostSet(kPower, 0.0);
  Open(); // runs the first tick
  ExpectSevenHidden(true);
  // The hidden places show the background, not a switch.
  Close();
  HostSet(kPower, 1.0);
  Open();
  ExpectSevenHidden(false);
}

TEST_F(PowerVisibilityTest, HiddenSwitchesAreNotDrawn)
{
  IGraphicsCairo* ui = Open();
  IControl* vca = Control(19);
  const int x = static_cast<int>(CX(*vca)), y = static_cast<int>(vca->GetRECT().T + 8); // the LED
  const uint32_t shown = ui->GetPixel(x, y);
  Click(Control(27));
  Tick();
  const uint32_t hidden = ui->GetPixel(x, y);
  EXPECT_NE(shown, hidden);
  Click(Control(27));
  Tick();
  EXPECT_EQ(ui->GetPixel(x, y), shown);
}

class BubbleTest : public EditorFixture
{
};

TEST_F(BubbleTest, EditsShowTheDisplayTextAboveTheControl)
{
  Open();
  IBubbleControl* bubble = UI()->GetBubbleControl();
  // The texts show the parameter's real value: Threshold runs from -20 to 10 dB, so 0.5 reads -5.0
  // dB.
  struct Case
  {
    const char* what;
    int slot;
    double normalized; // where the knob is set before one small drag back to it
    const char* text;
  } cases[] = {
    {"Threshold", kThresholdInt, 0.5, "-5.0 dB"},
    {"Ratio", kRatioIntExt, 0.0, "1.0 :1"},
    {"Attack", kAttackInt, 1.0, "50.0 ms"},
    {"Release", kReleaseIntExt, 0.0, "0.05 sec"},
    {"Make-Up", kMakeUpInt, 1.0, "15.0 dB"},
    {"Input", kInputIntExt, 0.0, "-15.0 dB"},
    {"Mix", kMixInt, 0.5, "50 %"},
    {"HPF", kHPFIntExt, 1.0, "750 Hz"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    IControl* knob = Editor(c.slot);
    // Approach the value from inside the range with one drag step.
    const double from = c.normalized > 0.5 ? c.normalized - 0.1 : c.normalized + 0.1;
    plug->SendParameterValueFromDelegate(c.slot, from, true);
    const float h = knob->GetRECT().H();
    // A drag of one knob height moves the value by a quarter, and upward movement is negative. For
    // 0.5 the start is 0.6, so dY is 0.4 h downward; for 1.0 it is 0.9, so dY is 0.4 h upward.
    const float dY = static_cast<float>(-(c.normalized - from) * h * 4.0);
    UI()->OnMouseDown(CX(*knob), CY(*knob), IMouseMod(true));
    UI()->OnMouseDrag(CX(*knob), CY(*knob) + dY, 0, dY, IMouseMod(true));
    EXPECT_TRUE(bubble->IsShowing());
    EXPECT_EQ(bubble->GetText(), c.text);
    EXPECT_EQ(bubble->GetCaller(), knob);
    EXPECT_EQ(bubble->GetDirection(), EDirection::Vertical);
    // Above the centre of the top edge, the content at least 50 x 20.
    const IRECT& box = bubble->GetContentRECT();
    EXPECT_LE(box.B, knob->GetRECT().T);
    EXPECT_NEAR(box.MW(), knob->GetRECT().MW(), 0.5);
    EXPECT_GE(box.W(), 50.f);
    EXPECT_EQ(box.H(), 20.f);
    UI()->OnMouseUp(CX(*knob), CY(*knob) + dY, IMouseMod(true));
  }
}

TEST_F(BubbleTest, ShortTextsGetTheFiftyByTwentyBox)
{
  Open();
  IControl* mix = Editor(kMixIntExt);
  // One notch down takes 0.01 from Mix, which starts at 1.0.
  Wheel(mix, -1.f); // 99 %
  IBubbleControl* bubble = UI()->GetBubbleControl();
  EXPECT_EQ(bubble->GetText(), "99 %");
  EXPECT_EQ(bubble->GetContentRECT().W(), 50.f);
  EXPECT_EQ(bubble->GetContentRECT().H(), 20.f);
}

TEST_F(BubbleTest, OversamplingShowsItsDisplayTextAndOtherSwitchesShowNone)
{
  Open();
  IBubbleControl* bubble = UI()->GetBubbleControl();
  for (int slot : {kPower, kExternalSidechain, kVCAInternal, kFETInternal, kOptoInternal, kVCAIntExt, kFETIntExt, kOptoIntExt})
  {
    Click(Editor(slot));
    EXPECT_FALSE(bubble->IsShowing()) << slot;
    // The second click restores each switch. Power is thus on again before the next Tick, and that
    // tick hides nothing.
    Click(Editor(slot));
  }
  Tick();
  Click(Editor(kOversampling));
  EXPECT_TRUE(bubble->IsShowing());
  EXPECT_EQ(bubble->GetText(), "Oversampling On");
  Click(Editor(kOversampling));
  EXPECT_EQ(bubble->GetText(), "Oversampling Off");
  // The Oversampling switch sits at the top of the bottom row: the bubble stays inside the editor.
  EXPECT_GE(bubble->GetContentRECT().L, 0.f);
  EXPECT_LE(bubble->GetContentRECT().B, Editor(kOversampling)->GetRECT().T);
}

TEST_F(BubbleTest, TheBubbleHidesByItselfButNotWhileTheKnobIsHeld)
{
  Open();
  IBubbleControl* bubble = UI()->GetBubbleControl();
  IControl* knob = Editor(kRatioInt);
  UI()->OnMouseDown(CX(*knob), CY(*knob), IMouseMod(true));
  UI()->OnMouseDrag(CX(*knob), CY(*knob) - 5, 0, -5, IMouseMod(true));
  // This is longer than a released bubble lives, so it can still be showing only because the
  // button is down.
  Tick(IBubbleControl::kHoldTicks + IBubbleControl::kFadeTicks + 5);
  EXPECT_TRUE(bubble->IsShowing());
  UI()->OnMouseUp(CX(*knob), CY(*knob) - 5, IMouseMod(true));
  // The full hold time runs from the release, not from the last movement: after kHoldTicks ticks
  // the opacity is still 1.
  Tick(IBubbleControl::kHoldTicks);
  EXPECT_TRUE(bubble->IsShowing());
  EXPECT_EQ(bubble->GetOpacity(), 1.f);
  Tick(1); // fading
  EXPECT_LT(bubble->GetOpacity(), 1.f);
  EXPECT_TRUE(bubble->IsShowing());
  // The tick above was the first of the fade, so kFadeTicks - 1 more complete it.
  Tick(IBubbleControl::kFadeTicks - 1);
  EXPECT_FALSE(bubble->IsShowing());
}

TEST_F(BubbleTest, TheBubbleIsDrawnAndItsPlaceIsRestoredWhenItHides)
{
  IGraphicsCairo* ui = Open();
  IControl* mix = Editor(kMixIntExt);
  // Inside the 50 x 20 box above the knob, left of its short text.
  const int x = static_cast<int>(mix->GetRECT().MW() - 23), y = static_cast<int>(mix->GetRECT().T - 16);
  // The box is 50 wide and centred on the knob, so 23 left of the centre is within its half width
  // of 25. The pixel must be read before the wheel event shows the bubble.
  const uint32_t before = ui->GetPixel(x, y);
  Wheel(mix, -1.f);
  Tick();
  // If the point fell outside the box, the colour checks below would prove nothing, so the test
  // stops here.
  ASSERT_TRUE(UI()->GetBubbleControl()->GetContentRECT().Contains(static_cast<float>(x), static_cast<float>(y)));
  EXPECT_EQ(ui->GetPixel(x, y), 0xffffffffu); // the white box
  Tick(IBubbleControl::kHoldTicks + IBubbleControl::kFadeTicks + 1);
  EXPECT_EQ(ui->GetPixel(x, y), before);
}

TEST_F(BubbleTest, TheHorizontalActionAnchorsAtTheRightEdge)
{
  Open();
  IControl* knob = Editor(kInputInt);
  ShowBubbleHorizontalActionFuncSTD(knob);
  IBubbleControl* bubble = UI()->GetBubbleControl();
  EXPECT_EQ(bubble->GetDirection(), EDirection::Horizontal);
  EXPECT_EQ(bubble->GetText(), "0.0 dB");
  EXPECT_GE(bubble->GetContentRECT().L, knob->GetRECT().R);
  EXPECT_NEAR(bubble->GetContentRECT().MH(), knob->GetRECT().MH(), 0.5);
  EXPECT_EQ(bubble->GetContentRECT().H(), 20.f);
}

class NeedleTest : public EditorFixture
{
};

TEST_F(NeedleTest, NeedlesShowTheFrameOfTheClampedMeterValue)
{
  Open();
  auto* upper = dynamic_cast<IBitmapControl*>(Control(25));
  auto* lower = dynamic_cast<IBitmapControl*>(Control(26));
  // Before the first block both read 0.0.
  EXPECT_EQ(upper->GetFrame(), 1);
  EXPECT_EQ(lower->GetFrame(), 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double meter;
    int frame;
  } cases[] = {{1.0, 101}, {1.0000001, 101}, {1.02, 101}, {0.5, 51}, {0.1, 11}, {0.0, 1}, {-0.2, 1}, {nan, 1}};
  for (const Case& c : cases)
  {
    plug->meterValueInt.store(c.meter);
    // The lower needle gets the mirrored value, so exchanged meters would be noticed. For 0.1 the
    // upper shows frame 11 and the lower, at 0.9, frame 91, which is 102 - 11. NaN counts as 0
    // here and sends the lower one to 101.
    plug->meterValueIntExt.store(1.0 - (std::isnan(c.meter) ? 0.0 : std::clamp(c.meter, 0.0, 1.0)));
    Tick();
    EXPECT_EQ(upper->GetFrame(), c.frame) << c.meter;
    EXPECT_EQ(upper->GetValue(), NeedleValue(c.meter));
    EXPECT_EQ(lower->GetFrame(), 102 - c.frame) << c.meter;
  }
  // The meter slots themselves are never touched.
  EXPECT_EQ(plug->GetParam(kMeterInt)->Value(), 0.0);
  EXPECT_EQ(plug->GetParam(kMeterIntExt)->Value(), 0.0);
}

TEST_F(NeedleTest, AnUnchangedValueMarksNothingForRedrawing)
{
  IGraphicsCairo* ui = Open();
  plug->meterValueInt.store(0.25);
  Tick();
  IRECTList rects;
  ui->IsDirty(rects);
  for (int i = 0; i < rects.Size(); ++i) EXPECT_FALSE(rects.Get(i) == Control(25)->GetRECT());
  plug->meterValueInt.store(0.26);
  rects.Clear();
  // No Tick stands between the store and IsDirty, so IsDirty itself has to notice the new meter
  // value and mark the needle.
  ui->IsDirty(rects);
  bool marked = false;
  for (int i = 0; i < rects.Size(); ++i) marked |= rects.Get(i) == Control(25)->GetRECT();
  EXPECT_TRUE(marked);
}

TEST_F(NeedleTest, AudioMovesTheNeedlesAndPowerOffDropsThemAtTheNextTick)
{
  HostSet(kVCAInternal, 1.0);
  HostSet(kThresholdInt, 5.0); // a few dB of reduction on this sine
  Open();
  std::vector<float> left(512), right(512), outL(512), outR(512);
  for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.9f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  const float* in[2] = {left.data(), right.data()};
  float* out[2] = {outL.data(), outR.data()};
  // 200 blocks of 512 samples are 102400 samples, about 2.1 s at 48 kHz, which gives the meter
  // time to settle.
  for (int b = 0; b < 200; ++b) instance->Render(in, nullptr, out, 512);
  ASSERT_GT(plug->meterValueInt.load(), 0.0);
  Tick();
  auto* upper = dynamic_cast<IBitmapControl*>(Control(25));
  // A full reading of 1.0 is frame 101, so a frame between 1 and 100 shows a needle that has
  // dropped but not gone to zero.
  EXPECT_LT(upper->GetFrame(), 100); // reducing gain
  EXPECT_GT(upper->GetFrame(), 1);
  HostSet(kPower, 0.0);
  // One block is rendered after the change so that the processing can write the new meter values
  // before the tick reads them.
  instance->Render(in, nullptr, out, 512);
  Tick();
  EXPECT_EQ(upper->GetFrame(), 1);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(26))->GetFrame(), 1);
}
} // namespace
} // namespace editortest
