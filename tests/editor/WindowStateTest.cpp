// The editor window: size and scale at opening, limits, remembering across
// closing and in the state blob, restores, screen scales, and the GUI object
// that opens it in a host's view container.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "EditorTestSupport.h"
#include "AAX_IViewContainer.h"
#include "IGraphicsLinux.h"
#include "IGraphicsRunLoop.h"
#include "IPlugAAX_GUI.h"
#include "LayoutTable.h"

namespace editortest
{
namespace
{
struct EditorFields
{
  int32_t width;
  int32_t height;
  float scale;
};

class WindowStateTest : public EditorFixture
{
protected:
  EditorFields SavedFields()
  {
    std::vector<uint8_t> chunk;
    EXPECT_EQ(instance->GetChunk(chunk), AAX_SUCCESS);
    EditorFields f{};
    EXPECT_EQ(chunk.size(), 228u);
    std::memcpy(&f.width, chunk.data(), 4);
    std::memcpy(&f.height, chunk.data() + 4, 4);
    std::memcpy(&f.scale, chunk.data() + 8, 4);
    return f;
  }
  void RestoreFields(const EditorFields& f)
  {
    std::vector<uint8_t> chunk;
    ASSERT_EQ(instance->GetChunk(chunk), AAX_SUCCESS);
    std::memcpy(chunk.data(), &f.width, 4);
    std::memcpy(chunk.data() + 4, &f.height, 4);
    std::memcpy(chunk.data() + 8, &f.scale, 4);
    ASSERT_EQ(instance->SetChunk(chunk), AAX_SUCCESS);
  }
};

TEST_F(WindowStateTest, FirstOpeningIs998By386AtScaleOne)
{
  const EditorFields fresh = SavedFields();
  EXPECT_EQ(fresh.width, 0);
  EXPECT_EQ(fresh.height, 0);
  EXPECT_EQ(fresh.scale, 0.f);
  IGraphicsCairo* ui = Open();
  EXPECT_EQ(ui->Width(), 998);
  EXPECT_EQ(ui->Height(), 386);
  EXPECT_EQ(ui->GetDrawScale(), 1.f);
  EXPECT_EQ(ui->GetScreenScale(), 1.f);
  EXPECT_EQ(ui->FPS(), 60);
  EXPECT_EQ(ui->BackingWidth(), 998);
  EXPECT_EQ(ui->BackingHeight(), 386);
  EXPECT_STREQ(ui->GetSharedResourcesSubPath(), "VARNEL");
  EXPECT_STREQ(ui->GetBundleID(), plug->GetBundleID());
  // The open editor's fields go into the blob.
  const EditorFields open = SavedFields();
  EXPECT_EQ(open.width, 998);
  EXPECT_EQ(open.scale, 1.f);
}

TEST_F(WindowStateTest, ScaleSurvivesClosingAndGoesIntoTheBlob)
{
  Open()->Resize(998, 386, 1.5f);
  Close();
  const EditorFields saved = SavedFields();
  EXPECT_EQ(saved.width, 998);
  EXPECT_EQ(saved.height, 386);
  EXPECT_EQ(saved.scale, 1.5f);
  IGraphicsCairo* ui = Open();
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(ui->WindowWidth(), 1497);
  EXPECT_EQ(ui->WindowHeight(), 579);
  EXPECT_EQ(ui->BackingWidth(), 1497);
}

TEST_F(WindowStateTest, RestoreWhileClosedDecidesTheNextOpening)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    EditorFields restored;
    EditorFields opened;
  } cases[] = {
    {{998, 386, 1.5f}, {998, 386, 1.5f}}, {{998, 386, 0.f}, {998, 386, 1.f}}, {{0, 386, 1.5f}, {998, 386, 1.f}},
    {{998, 0, 1.5f}, {998, 386, 1.f}},    {{400, 386, 1.f}, {499, 386, 1.f}}, {{998, 9000, 7.f}, {998, 772, 2.f}},
    {{998, 386, nan}, {998, 386, 1.f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.restored.width << " " << c.restored.height << " " << c.restored.scale);
    RestoreFields(c.restored);
    const EditorFields remembered = SavedFields();
    // Remembered as read, zeros included (a scale that is not a number counts as 0).
    EXPECT_EQ(remembered.width, c.restored.width);
    EXPECT_EQ(remembered.height, c.restored.height);
    EXPECT_EQ(remembered.scale, std::isnan(c.restored.scale) ? 0.f : c.restored.scale);
    IGraphicsCairo* ui = Open();
    EXPECT_EQ(ui->Width(), c.opened.width);
    EXPECT_EQ(ui->Height(), c.opened.height);
    EXPECT_EQ(ui->GetDrawScale(), c.opened.scale);
    EXPECT_EQ(ui->NControls(), 29);
    Close();
    // Reset between cases.
    RestoreFields({0, 0, 0.f});
  }
}

TEST_F(WindowStateTest, RestoreWhileOpenResizesUnlessAFieldIsZero)
{
  IGraphicsCairo* ui = Open();
  RestoreFields({998, 386, 1.5f});
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  RestoreFields({998, 386, 0.f});
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  RestoreFields({0, 386, 2.f});
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  RestoreFields({998, 386, 0.75f});
  EXPECT_EQ(ui->GetDrawScale(), 0.75f);
  EXPECT_EQ(SavedFields().scale, 0.75f);
}

TEST_F(WindowStateTest, AScreenOfScaleTwoTakesTheTwofoldArtwork)
{
  IGraphicsCairo* ui = Open(2.f);
  EXPECT_EQ(ui->GetScreenScale(), 2.f);
  EXPECT_EQ(ui->BackingWidth(), 1996);
  EXPECT_EQ(ui->BackingHeight(), 772);
  for (int i = 0; i <= 28; ++i)
  {
    const IBitmap& bmp = dynamic_cast<IBitmapControl*>(Control(i))->GetBitmap();
    EXPECT_EQ(bmp.GetScale(), 2) << bmp.GetResourceName();
  }
  // Same logical sizes as at scale 1.
  EXPECT_EQ(Control(2)->GetRECT(), IRECT(86, 67, 156, 137));
  EXPECT_EQ(Control(0)->GetRECT(), IRECT(0, 0, 998, 386));
}

TEST_F(WindowStateTest, MovingToAScreenOfScaleTwoReloadsEveryBitmap)
{
  IGraphicsCairo* ui = Open(1.f);
  EXPECT_EQ(ui->NBitmapsDecoded(), 7);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(2))->GetBitmap().GetScale(), 1);
  ui->SetScreenScale(2.f);
  EXPECT_EQ(ui->NBitmapsDecoded(), 14);
  for (int i = 0; i <= 28; ++i) EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(i))->GetBitmap().GetScale(), 2) << i;
  EXPECT_EQ(ui->BackingWidth(), 1996);
  Tick();
  // And back: the cache already holds the plain files.
  ui->SetScreenScale(1.f);
  EXPECT_EQ(ui->NBitmapsDecoded(), 14);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(Control(2))->GetBitmap().GetScale(), 1);
}

TEST_F(WindowStateTest, ThePowerSwitchMarksItsAreaAtEveryTick)
{
  IGraphicsCairo* ui = Open();
  Tick(3);
  IRECTList rects;
  EXPECT_TRUE(ui->IsDirty(rects));
  // The Power switch and the seven switches it sets, nothing else.
  EXPECT_EQ(rects.Size(), 8);
  EXPECT_EQ(rects.Bounds().Union(Control(27)->GetRECT()), rects.Bounds());
}

/** A host's view container that records what the effect tells it. */
struct RecordingContainer : AAX_IViewContainer
{
  std::vector<AAX_Point> sizes;
  AAX_EViewContainer_Type GetType() override { return AAX_eViewContainer_Type_NULL; }
  void* GetPtr() override { return nullptr; }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    sizes.push_back(size);
    return AAX_SUCCESS;
  }
};

TEST_F(WindowStateTest, TheGUIObjectOpensAndClosesTheEditorInTheHostsContainer)
{
  std::unique_ptr<AAX_IEffectGUI> gui(iplug::AAX_CEffectGUI_IPLUG::Create());
  ASSERT_EQ(gui->Initialize(instance->Effect()), AAX_SUCCESS);
  AAX_Point size;
  gui->GetViewSize(&size);
  EXPECT_EQ(size.horz, 998.f);
  EXPECT_EQ(size.vert, 386.f);

  RecordingContainer container;
  ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
  ASSERT_NE(plug->GetUI(), nullptr);
  ASSERT_FALSE(container.sizes.empty());
  EXPECT_EQ(container.sizes.back().horz, 998.f);

  // The host's wakeup runs the main run loop, whose timers run the redraw tick and the 20 ms
  // timer; the loop is then driven at times of the test's own, 20 ms apart (no waiting).
  HostSet(kPower, 0.0);
  int polled = 0;
  const int source = RunLoop::Main().AddSource([&polled] { ++polled; });
  ASSERT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(polled, 1) << "a host's wakeup runs the run loop";
  RunLoop::Main().RemoveSource(source);
  const long ticks = plug->GetUI()->NTicks();
  const RunLoop::Clock::time_point start = RunLoop::Clock::now();
  for (int i = 1; i <= 5; ++i) RunLoop::Main().Wakeup(start + std::chrono::milliseconds(20 * i));
  EXPECT_EQ(plug->GetUI()->NTicks() - ticks, 5) << "one redraw tick per wakeup a period or more apart";
  EXPECT_TRUE(Control(19)->IsHidden());

  // A resize reaches the host as the view's new size.
  plug->GetUI()->Resize(998, 386, 2.f);
  EXPECT_EQ(container.sizes.back().horz, 1996.f);
  EXPECT_EQ(container.sizes.back().vert, 772.f);
  gui->GetViewSize(&size);
  EXPECT_EQ(size.horz, 1996.f);

  ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(plug->GetUI(), nullptr);
  EXPECT_EQ(plug->GetRememberedScale(), 2.f);
  EXPECT_EQ(RunLoop::Main().NTimers(), 0);
  gui->Uninitialize();
}

/** A host that only takes pictures: its pixels, kept the view's size at its screen scale unless
    it is told to keep a fixed size; guard words after the pixels show any write beyond them. */
struct PixelContainer : AAX_IViewContainer
{
  static constexpr uint32_t kGuard = 0xdeadbeef;
  explicit PixelContainer(float screenScale, int fixedWidth = 0, int fixedHeight = 0) : fixedWidth(fixedWidth), fixedHeight(fixedHeight)
  {
    buffer.screenScale = screenScale;
    if (fixedWidth > 0) Allocate(fixedWidth, fixedHeight);
  }
  AAX_EViewContainer_Type GetType() override { return AAX_eViewContainer_Type_PixelBuffer; }
  void* GetPtr() override { return &buffer; }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    if (fixedWidth == 0)
      Allocate(static_cast<int>(size.horz * buffer.screenScale), static_cast<int>(size.vert * buffer.screenScale));
    return AAX_SUCCESS;
  }
  void Allocate(int w, int h)
  {
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) + 64, kGuard);
    std::fill(pixels.begin(), pixels.end() - 64, 0u);
    buffer.data = reinterpret_cast<uint8_t*>(pixels.data());
    buffer.width = w;
    buffer.height = h;
    buffer.stride = 4 * w;
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.width) + static_cast<size_t>(x)]; }
  bool GuardsIntact() const
  {
    return std::all_of(pixels.end() - 64, pixels.end(), [](uint32_t p) { return p == kGuard; });
  }

  int fixedWidth, fixedHeight;
  std::vector<uint32_t> pixels;
  AAX_SViewPixelBuffer buffer;
};

/** The backing's pixel (x, y) as the host's buffer holds it: premultiplied, and these places are opaque. */
uint32_t BackingPixel(IGraphicsCairo& ui, int x, int y) { return ui.GetPixel(x, y); }

// Without a window, the editor presents what it drew into the host's pixels, at the host's screen
// scale; a host whose pixels are smaller than the view gets the part that fits and nothing beyond.
TEST_F(WindowStateTest, WithoutAWindowTheViewIsPresentedIntoTheHostsPixels)
{
  std::unique_ptr<AAX_IEffectGUI> gui(iplug::AAX_CEffectGUI_IPLUG::Create());
  ASSERT_EQ(gui->Initialize(instance->Effect()), AAX_SUCCESS);
  for (float scale : {1.f, 2.f})
  {
    PixelContainer container(scale);
    ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    IGraphicsCairo* ui = UI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetScreenScale(), scale);
    ASSERT_EQ(container.buffer.width, ui->BackingWidth());
    ASSERT_EQ(container.buffer.height, ui->BackingHeight());
    Tick();
    for (auto [x, y] : {std::pair{3, 3}, std::pair{500, 8}, std::pair{12, 200}, std::pair{985, 120}, std::pair{430, 300}})
    {
      const int px = static_cast<int>(static_cast<float>(x) * scale), py = static_cast<int>(static_cast<float>(y) * scale);
      EXPECT_EQ(container.At(px, py), BackingPixel(*ui, px, py)) << scale << ": " << x << "," << y;
      EXPECT_NE(container.At(px, py), 0u);
    }
    EXPECT_TRUE(container.GuardsIntact());
    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
  }

  PixelContainer small(1.f, 100, 50);
  ASSERT_EQ(gui->SetViewContainer(&small), AAX_SUCCESS);
  Tick();
  EXPECT_EQ(small.At(99, 49), BackingPixel(*UI(), 99, 49));
  EXPECT_TRUE(small.GuardsIntact()) << "nothing written beyond the host's pixels";
  ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
  gui->Uninitialize();
}

TEST(RunLoop, RunsDueTimersAndPollsSourcesAndSurvivesRemovalFromACallback)
{
  RunLoop loop;
  using namespace std::chrono;
  const auto start = RunLoop::Clock::now();
  int fired = 0, polled = 0;
  int id = 0;
  id = loop.AddTimer(0.010, [&] {
    if (++fired == 2) loop.RemoveTimer(id);
  });
  const int source = loop.AddSource([&] { ++polled; });
  loop.Wakeup(start + milliseconds(5));
  EXPECT_EQ(fired, 0);
  loop.Wakeup(start + milliseconds(11));
  EXPECT_EQ(fired, 1);
  // Missed periods are not made up.
  loop.Wakeup(start + milliseconds(100));
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(loop.NTimers(), 0);
  loop.Wakeup(start + milliseconds(200));
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(polled, 4);
  loop.RemoveSource(source);
  loop.Wakeup(start + milliseconds(300));
  EXPECT_EQ(polled, 4);
}
} // namespace
} // namespace editortest
