// The framework's controls as the editor uses them: frames shown for values,
// knob drag and wheel, switch clicks, the edit road to the host, mouse
// routing and the corner resizer.
#include <cmath>
#include <limits>

#include "EditorTestSupport.h"

namespace editortest
{
namespace
{
// The cases fit frame = 1 + floor(value * (frames - 1) + 0.5), held between 1 and frames. With 101
// frames 0.004 gives floor(0.9) and stays on frame 1, while 0.005 gives floor(1.0) and moves to
// frame 2. NaN falls on frame 1, and a strip without frames answers 0.
TEST(FrameForValue, FollowsTheRoundingRuleAndItsLimits)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    double value;
    int frames;
    int frame;
  } cases[] = {
    {0.0, 101, 1},    {0.5, 101, 51},  {1.0, 101, 101}, {0.1, 101, 11},   {0.004, 101, 1},  {0.005, 101, 2},
    {0.995, 101, 101}, {0.994, 101, 100}, {-0.3, 101, 1}, {1.02, 101, 101}, {inf, 101, 101}, {-inf, 101, 1},
    {nan, 101, 1},    {0.0, 2, 1},     {0.49, 2, 1},    {0.5, 2, 2},      {1.0, 2, 2},      {0.7, 1, 1},
    {0.7, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IBitmapControl::FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
}

class ControlsTest : public EditorFixture
{
};

TEST_F(ControlsTest, KnobShowsTheFrameOfItsValueInPixels)
{
  // A strip whose frames are red, green, blue: the drawn pixel tells the frame.
  TempDir dir;
  WriteStrip(dir / "RGB.png", 10, 10, {0xffff0000, 0xff00ff00, 0xff0000ff});
  IGraphicsCairo* ui = Open();
  auto* knob = new IBKnobControl(500, 10, ui->LoadBitmap((dir / "RGB.png").c_str(), 3));
  ui->AttachControl(knob);
  const uint32_t expected[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  const double values[] = {0.0, 0.5, 1.0};
  for (int i = 0; i < 3; ++i)
  {
    knob->SetValueFromDelegate(values[i]);
    // The new frame is drawn by the tick, so one has to follow each value before the pixel is
    // read. (505, 15) is the middle of the 10 x 10 knob, and 0.5 of three frames picks the second,
    // green.
    Tick();
    EXPECT_EQ(ui->GetPixel(505, 15), expected[i]) << values[i];
  }
}

TEST_F(ControlsTest, KnobDragFollowsGearingAndClampsAtEveryMovement)
{
  Open();
  IControl* knob = Editor(kThresholdInt);
  const float h = knob->GetRECT().H();
  // One knob height is worth 0.25, or 0.025 with Shift or Control, so two heights up from 0.25 end
  // at 0.75 or at 0.30. In the overshoot case the first move would give 1.5 and is held at 1.0;
  // the way back starts there and ends at 0.9. Clamping just at the end of the drag would leave
  // 1.0.
  struct Case
  {
    const char* what;
    double start;
    std::vector<float> moves; // vertical movements in knob heights, negative is up
    IMouseMod mod;
    double end;
  } cases[] = {
    {"two heights up", 0.25, {-2.f}, IMouseMod(true), 0.75},
    {"two heights up in steps", 0.25, {-0.5f, -0.5f, -0.5f, -0.5f}, IMouseMod(true), 0.75},
    {"with Shift", 0.25, {-2.f}, IMouseMod(true, false, true), 0.30},
    {"with Control", 0.25, {-2.f}, IMouseMod(true, false, false, true), 0.30},
    {"down", 0.5, {1.f}, IMouseMod(true), 0.25},
    {"past the top, then back", 0.5, {-4.f, 0.4f}, IMouseMod(true), 0.9},
    {"past the bottom", 0.2, {3.f}, IMouseMod(true), 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    plug->SendParameterValueFromDelegate(kThresholdInt, c.start, true);
    ASSERT_EQ(knob->GetValue(), c.start);
    float y = CY(*knob);
    UI()->OnMouseDown(CX(*knob), y, c.mod);
    EXPECT_TRUE(UI()->IsCursorHidden());
    for (float m : c.moves)
    {
      y += m * h;
      UI()->OnMouseDrag(CX(*knob), y, 0.f, m * h, c.mod);
    }
    UI()->OnMouseUp(CX(*knob), y, c.mod);
    EXPECT_FALSE(UI()->IsCursorHidden());
    EXPECT_NEAR(knob->GetValue(), c.end, 1e-12);
    // The slot took the value through its shape (linear, -20..10 dB).
    EXPECT_NEAR(plug->GetParam(kThresholdInt)->Value(), -20.0 + 30.0 * c.end, 1e-9);
  }
}

TEST_F(ControlsTest, DragReachesTheHostAsTouchValuesRelease)
{
  Open();
  // Posts made up to now are taken out first, so the list below holds those of the drag alone.
  instance->TakeAutomationPosts();
  Drag(Editor(kAttackInt), -35.f, 5);
  const std::vector<host::AutomationPost> posts = instance->TakeAutomationPosts();
  // Touch, one value and release are the least a drag can post; the check also guards front() and
  // back() against an empty list.
  ASSERT_GE(posts.size(), 3u);
  EXPECT_EQ(posts.front().kind, host::AutomationPost::kTouch);
  EXPECT_EQ(posts.front().id, "5");
  EXPECT_EQ(posts.back().kind, host::AutomationPost::kRelease);
  int values = 0;
  for (const host::AutomationPost& p : posts)
    if (p.kind == host::AutomationPost::kSetValue)
    {
      ++values;
      EXPECT_EQ(p.id, "5");
    }
  // Drag splits the -35 into 5 movements of -7, and each must post exactly one value: nothing
  // merged, nothing doubled.
  EXPECT_EQ(values, 5);
  EXPECT_NEAR(instance->GetNormalized("5"), Editor(kAttackInt)->GetValue(), 1e-12);
}

TEST_F(ControlsTest, WheelStepsAndClamps)
{
  Open();
  IControl* knob = Editor(kMakeUpIntExt);
  // A notch is worth 0.01, or 0.001 with Shift or Control, multiplied by the delta: -3 takes 0.5
  // to 0.47. At 0.995 a notch would reach 1.005 and is held at 1.0.
  struct Case
  {
    double start;
    float delta;
    IMouseMod mod;
    double end;
  } cases[] = {
    {0.5, 1.f, IMouseMod(), 0.51},
    {0.5, -3.f, IMouseMod(), 0.47},
    {0.5, 1.f, IMouseMod(false, false, true), 0.501},
    {0.5, 2.f, IMouseMod(false, false, false, true), 0.502},
    {0.995, 1.f, IMouseMod(), 1.0},
    {0.005, -1.f, IMouseMod(), 0.0},
  };
  for (const Case& c : cases)
  {
    plug->SendParameterValueFromDelegate(kMakeUpIntExt, c.start, true);
    Wheel(knob, c.delta, c.mod);
    EXPECT_NEAR(knob->GetValue(), c.end, 1e-12) << c.start << " " << c.delta;
    // The range is linear from -15 to 15 dB, so 0.51 has to arrive as 0.3 dB.
    EXPECT_NEAR(plug->GetParam(kMakeUpIntExt)->Value(), -15.0 + 30.0 * c.end, 1e-9);
  }
}

TEST_F(ControlsTest, SwitchClicksToggleAndADoubleClickCountsTwice)
{
  Open();
  IControl* sw = Editor(kFETIntExt);
  Click(sw);
  EXPECT_EQ(sw->GetValue(), 1.0);
  EXPECT_EQ(plug->GetParam(kFETIntExt)->Value(), 1.0);
  Click(sw);
  EXPECT_EQ(sw->GetValue(), 0.0);
  EXPECT_EQ(plug->GetParam(kFETIntExt)->Value(), 0.0);
  // The second press of a double click toggles like a plain one: the value goes 0, 1, 0. Ignoring
  // that press would leave 1.
  DoubleClick(sw);
  EXPECT_EQ(sw->GetValue(), 0.0);
  EXPECT_EQ(plug->GetParam(kFETIntExt)->Value(), 0.0);
  // The wheel does nothing to a switch.
  Wheel(sw, 1.f);
  EXPECT_EQ(sw->GetValue(), 0.0);
}

TEST_F(ControlsTest, KnobDoubleClickAndPlainClickChangeNothing)
{
  Open();
  IControl* knob = Editor(kReleaseInt);
  const double before = knob->GetValue();
  Click(knob);
  DoubleClick(knob);
  Click(knob, IMouseMod(false, true)); // right button
  EXPECT_EQ(knob->GetValue(), before);
  // The parameter is read in its real unit, so 0.1 is the release time in seconds, not a
  // normalized position.
  EXPECT_EQ(plug->GetParam(kReleaseInt)->Value(), 0.1);
}

TEST_F(ControlsTest, PowerClickMovesTheOffIndicatorAtOnceWithoutABubble)
{
  Open();
  IControl* power = Control(27);
  auto* off = dynamic_cast<IBitmapControl*>(Control(1));
  // With Power on the indicator rests on frame 2; the click has to move both it and the switch to
  // frame 1 within the same call.
  ASSERT_EQ(off->GetFrame(), 2);
  Click(power);
  // Before any tick.
  EXPECT_EQ(off->GetFrame(), 1);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(power)->GetFrame(), 1);
  EXPECT_EQ(plug->GetParam(kPower)->Value(), 0.0);
  EXPECT_FALSE(UI()->GetBubbleControl()->IsShowing());
}

TEST_F(ControlsTest, TheMouseGoesToTheVisibleControlWithTheHighestIndex)
{
  IGraphicsCairo* ui = Open();
  // Two switches on the same spot: the later one takes the click while visible.
  TempDir dir;
  WriteStrip(dir / "SW.png", 20, 20, {0xff101010, 0xffe0e0e0});
  const IBitmap bmp = ui->LoadBitmap((dir / "SW.png").c_str(), 2);
  auto* lower = new IBSwitchControl(400, 10, bmp);
  auto* upper = new IBSwitchControl(400, 10, bmp);
  // Attach order sets the index, so upper, attached last, lies above lower.
  ui->AttachControl(lower);
  ui->AttachControl(upper);
  EXPECT_EQ(ui->GetMouseControl(410, 20), upper);
  Click(upper);
  EXPECT_EQ(upper->GetValue(), 1.0);
  EXPECT_EQ(lower->GetValue(), 0.0);
  upper->Hide(true);
  // Click uses the control merely for its position, so passing the hidden switch still aims at the
  // shared spot, and the routing picks lower.
  Click(upper); // falls on the lower one now
  EXPECT_EQ(upper->GetValue(), 1.0);
  EXPECT_EQ(lower->GetValue(), 1.0);
  // Display-only pictures never take the mouse: a click on the OFF lamp or a needle does nothing.
  IControl* off = Control(1);
  EXPECT_EQ(ui->GetMouseControl(CX(*off), CY(*off)), nullptr);
  Click(off);
  EXPECT_EQ(plug->GetParam(kPower)->Value(), 1.0);
  EXPECT_EQ(ui->GetMouseControl(CX(*Control(25)), CY(*Control(25))), nullptr);
}

TEST_F(ControlsTest, ResizerSquareStaysTwentyPointsOnScreen)
{
  IGraphicsCairo* ui = Open();
  ICornerResizerControl* resizer = ui->GetCornerResizer();
  // The square keeps its lower right corner at (998, 386) and has a side of 20 / scale in layout
  // units: 10 at 2.0, 40 at 0.5.
  struct Case
  {
    float scale;
    IRECT rect;
  } cases[] = {{1.f, IRECT(978, 366, 998, 386)}, {2.f, IRECT(988, 376, 998, 386)}, {0.5f, IRECT(958, 346, 998, 386)}};
  for (const Case& c : cases)
  {
    ui->Resize(998, 386, c.scale);
    EXPECT_EQ(resizer->GetRECT(), c.rect) << c.scale;
  }
}

TEST_F(ControlsTest, ResizerTakesTheMouseFirstAndDragsTheScaleWithinItsLimits)
{
  IGraphicsCairo* ui = Open();
  ICornerResizerControl* resizer = ui->GetCornerResizer();
  EXPECT_EQ(resizer->GetCurrentColor(), COLOR_TRANSLUCENT);

  // Over the square: mouse-over colour and the diagonal cursor.
  ui->OnMouseOver(990, 380, IMouseMod());
  EXPECT_EQ(resizer->GetCurrentColor(), COLOR_BLACK);
  EXPECT_EQ(ui->GetMouseCursor(), ECursor::SIZENWSE);

  // Far out: 2.0, the view 1996 x 772.
  ui->OnMouseDown(990, 380, IMouseMod(true));
  EXPECT_TRUE(resizer->IsDragging());
  // At scale 1 this pointer position would ask for a scale of about 5 across (5000 / 998), so the
  // limit of 2.0 decides.
  ui->OnMouseDrag(5000, 5000, 4010, 4620, IMouseMod(true));
  ui->OnMouseUp(5000, 5000, IMouseMod(true));
  EXPECT_EQ(ui->GetDrawScale(), 2.f);
  EXPECT_EQ(ui->WindowWidth(), 1996);
  EXPECT_EQ(ui->WindowHeight(), 772);
  EXPECT_EQ(ui->Width(), 998);

  // Far in: 0.5, the view 499 x 193.
  ui->OnMouseDown(995, 383, IMouseMod(true));
  // At 2.0 the square spans 988 to 998 and 376 to 386, so the press at (995, 383) still lands on
  // it.
  ui->OnMouseDrag(1, 1, -994, -382, IMouseMod(true));
  ui->OnMouseUp(1, 1, IMouseMod(true));
  EXPECT_EQ(ui->GetDrawScale(), 0.5f);
  EXPECT_EQ(ui->WindowWidth(), 499);
  EXPECT_EQ(ui->WindowHeight(), 193);

  // Halfway: the corner follows the pointer (view points 1497 x 579 at 1.5).
  ui->OnMouseDown(990, 380, IMouseMod(true));
  // Mouse positions are given in layout units, so the view point is divided by the current scale
  // of 0.5: 1497 becomes 2994. The new scale is 1497 / 998, or 579 / 386, both 1.5.
  ui->OnMouseDrag(1497.f / 0.5f, 579.f / 0.5f, 0, 0.1f, IMouseMod(true));
  ui->OnMouseUp(0, 0, IMouseMod(true));
  EXPECT_NEAR(ui->GetDrawScale(), 1.5f, 1e-5);

  // A double click at any scale: 998 x 386 at 1.0.
  const IRECT& r = resizer->GetRECT();
  ui->OnMouseDown(r.MW(), r.MH(), IMouseMod(true));
  ui->OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
  ui->OnMouseDblClick(r.MW(), r.MH(), IMouseMod(true));
  ui->OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
  EXPECT_EQ(ui->GetDrawScale(), 1.f);
  EXPECT_EQ(ui->Width(), 998);
  EXPECT_EQ(ui->Height(), 386);

  // Leaving restores the cursor.
  ui->OnMouseOver(500, 200, IMouseMod());
  EXPECT_EQ(ui->GetMouseCursor(), ECursor::ARROW);
  EXPECT_EQ(resizer->GetCurrentColor(), COLOR_TRANSLUCENT);
}

TEST_F(ControlsTest, ResizeClampsToTheLimitsAndAnEqualSizeChangesNothing)
{
  IGraphicsCairo* ui = Open();
  // The limits are half and double the 998 x 386 layout, and 0.5 to 2.0 for the scale. Width and
  // height are clamped separately: a width of 400 becomes 499 while the height stays 386, so the
  // proportions are not kept.
  struct Case
  {
    int w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  } cases[] = {
    {400, 386, 1.f, 499, 386, 1.f},   {5000, 5000, 9.f, 1996, 772, 2.f}, {998, 100, 0.1f, 998, 193, 0.5f},
    {998, 386, 1.25f, 998, 386, 1.25f},
  };
  for (const Case& c : cases)
  {
    ui->Resize(c.w, c.h, c.scale);
    EXPECT_EQ(ui->Width(), c.expectW);
    EXPECT_EQ(ui->Height(), c.expectH);
    EXPECT_EQ(ui->GetDrawScale(), c.expectScale);
  }
  Tick(); // nothing is marked by an unchanged size afterwards
  // The last case above left exactly this size and scale, so the call asks for no change; another
  // case at the end of the list would break this check.
  ui->Resize(998, 386, 1.25f);
  IRECTList rects;
  ui->IsDirty(rects);
  for (int i = 0; i < rects.Size(); ++i)
    EXPECT_FALSE(rects.Get(i) == ui->GetBounds()) << "an equal size redrew everything";
}
} // namespace
} // namespace editortest
