// Finding bitmaps and the font: scale variants in their order, the three
// places (bundle, shared folder under the user's Music folder, plain path),
// the cache, and an editor whose files are partly missing.
#include <cstdlib>
#include <fstream>

#include "Config.h"
#include "EditorTestSupport.h"
#include "IGraphicsLinux.h"
#include "IGraphicsResources.h"

namespace editortest
{
namespace
{
constexpr const char* kTestBundle = "com.example.varnel-test";

/** Points HOME (and the XDG configuration) somewhere for one test. */
class ScopedHome
{
public:
  explicit ScopedHome(const fs::path& home)
  {
    Save("HOME", mHome);
    Save("XDG_CONFIG_HOME", mXdg);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~ScopedHome()
  {
    Restore("HOME", mHome);
    Restore("XDG_CONFIG_HOME", mXdg);
  }

private:
  struct Saved
  {
    bool set = false;
    std::string value;
  };
  static void Save(const char* name, Saved& s)
  {
    const char* v = std::getenv(name);
    s.set = v != nullptr;
    s.value = v ? v : "";
  }
  static void Restore(const char* name, const Saved& s)
  {
    if (s.set)
      setenv(name, s.value.c_str(), 1);
    else
      unsetenv(name);
  }
  Saved mHome, mXdg;
};

class ResourcesTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    fs::create_directories(bundle.Path());
    iplug::SetBundleResourcesPath(kTestBundle, bundle.Path().c_str());
    graphics = std::make_unique<IGraphicsMac>(*plug, 998, 386, 60, 1.f);
    graphics->SetBundleID(kTestBundle);
    graphics->SetSharedResourcesSubPath("VARNEL");
  }
  void TearDown() override
  {
    graphics.reset();
    iplug::SetBundleResourcesPath(kTestBundle, "");
    EditorFixture::TearDown();
  }
  /** A one-frame image of 10 x 10 points at scale s, coloured by its place. */
  static void Put(const fs::path& dir, const std::string& name, int s, uint32_t colour = 0xff808080)
  {
    fs::create_directories((dir / name).parent_path());
    WriteStrip((dir / name).string(), 10 * s, 10 * s, {colour});
  }
  uint32_t ColourOf(const IBitmap& bmp)
  {
    // Draw it into the backing and read its middle.
    auto* c = new IBitmapControl(0, 0, bmp);
    graphics->AttachControl(c);
    graphics->DrawAll();
    const uint32_t p = graphics->GetPixel(5, 5);
    graphics->RemoveAllControls();
    return p;
  }

  TempDir home;
  TempDir bundle;
  std::unique_ptr<IGraphicsMac> graphics;
};

TEST_F(ResourcesTest, ScaleVariantsAreTriedInTheirOrder)
{
  struct Case
  {
    std::vector<int> present; // scales of the files that exist
    int target;
    int found;
  } cases[] = {
    {{1, 2, 3}, 1, 1}, {{1, 2, 3}, 2, 2}, {{1, 2, 3}, 3, 3},
    {{1, 3}, 2, 3},    {{1, 2}, 3, 2},    {{2, 3}, 1, 3},
    {{2}, 1, 2},       {{1}, 2, 1},       {{1}, 3, 1},
    {{3}, 1, 3},       {{1, 2}, 1, 1},    {{2, 1}, 3, 2},
  };
  ScopedHome h(home.Path());
  int n = 0;
  for (const Case& c : cases)
  {
    // A name of its own per case, so the cache does not answer.
    const std::string name = "IMG" + std::to_string(n++);
    for (int s : c.present) Put(bundle.Path(), s == 1 ? name + ".png" : name + "@" + std::to_string(s) + "x.png", s);
    const IBitmap bmp = graphics->LoadBitmap((name + ".png").c_str(), 1, false, c.target);
    SCOPED_TRACE(name);
    ASSERT_TRUE(bmp.IsValid());
    EXPECT_EQ(bmp.GetScale(), c.found);
    // Every variant keeps the logical size.
    EXPECT_EQ(bmp.W(), 10);
    EXPECT_EQ(bmp.H(), 10);
  }
}

TEST_F(ResourcesTest, TargetScaleZeroIsTheScreenScaleRoundedUp)
{
  ScopedHome h(home.Path());
  for (int s : {1, 2, 3}) Put(bundle.Path(), s == 1 ? "A.png" : "A@" + std::to_string(s) + "x.png", s);
  struct Case
  {
    float screen;
    int found;
  } cases[] = {{1.f, 1}, {1.25f, 2}, {2.f, 2}, {2.5f, 3}};
  for (const Case& c : cases)
  {
    graphics->SetScreenScale(c.screen);
    EXPECT_EQ(graphics->LoadBitmap("A.png").GetScale(), c.found) << c.screen;
  }
}

TEST_F(ResourcesTest, TheBundleComesFirstThenTheMusicFolderThenThePlainPath)
{
  const fs::path music = home.Path() / "Music" / "VARNEL" / "Resources";
  Put(bundle.Path(), "B.png", 1, 0xffff0000);
  Put(music, "B.png", 1, 0xff00ff00);
  Put(music, "M.png", 1, 0xff00ff00);
  Put(home.Path(), "P.png", 1, 0xff0000ff);
  ScopedHome h(home.Path());
  EXPECT_EQ(ColourOf(graphics->LoadBitmap("B.png")), 0xffff0000u);
  EXPECT_EQ(ColourOf(graphics->LoadBitmap("M.png")), 0xff00ff00u);
  // The shared folder takes the last component of a name with folders.
  EXPECT_EQ(ColourOf(graphics->LoadBitmap("some/folder/M.png")), 0xff00ff00u);
  // A plain path.
  EXPECT_EQ(ColourOf(graphics->LoadBitmap((home / "P.png").c_str())), 0xff0000ffu);
  // Neither place nor path.
  EXPECT_FALSE(graphics->LoadBitmap("Nowhere.png").IsValid());
}

TEST_F(ResourcesTest, TheMusicFolderIsTheOneTheDesktopNames)
{
  const fs::path music = home.Path() / "Musik";
  Put(music / "VARNEL" / "Resources", "D.png", 1, 0xff00ff00);
  fs::create_directories(home.Path() / ".config");
  std::ofstream(home.Path() / ".config" / "user-dirs.dirs") << "# written by a desktop\n"
                                                              << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                              << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
  ScopedHome h(home.Path());
  EXPECT_EQ(iplug::UserMusicPath(), music.string());
  EXPECT_EQ(ColourOf(graphics->LoadBitmap("D.png")), 0xff00ff00u);
  fs::remove(home.Path() / ".config" / "user-dirs.dirs");
  EXPECT_EQ(iplug::UserMusicPath(), (home.Path() / "Music").string());
}

TEST_F(ResourcesTest, ExtensionsAreComparedWithoutCaseAndOnlyImagesLoad)
{
  ScopedHome h(home.Path());
  Put(bundle.Path(), "C.png", 1);
  fs::copy_file(bundle.Path() / "C.png", bundle.Path() / "C.bmp");
  EXPECT_TRUE(graphics->LoadBitmap("C.PNG").IsValid());
  const IBitmap bmp = graphics->LoadBitmap("C.bmp");
  EXPECT_FALSE(bmp.IsValid());
  EXPECT_EQ(bmp.N(), 0);
  EXPECT_EQ(bmp.FH(), 0);
  // A file that is not an image.
  std::ofstream(bundle.Path() / "E.png") << "not a picture";
  EXPECT_FALSE(graphics->LoadBitmap("E.png").IsValid());
}

TEST_F(ResourcesTest, TheCacheDecodesAFileOnce)
{
  ScopedHome h(home.Path());
  Put(bundle.Path(), "K.png", 1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(graphics->LoadBitmap("K.png", 1).IsValid());
  EXPECT_EQ(graphics->NBitmapsDecoded(), 1);
}

TEST_F(ResourcesTest, TheFontIsFoundInTheSamePlacesOrReportedMissing)
{
  ScopedHome h(home.Path());
  EXPECT_FALSE(graphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  const fs::path music = home.Path() / "Music" / "VARNEL" / "Resources";
  fs::create_directories(music);
  fs::copy_file(FontFile(), music / "Roboto-Regular.ttf");
  EXPECT_TRUE(graphics->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
}

TEST_F(ResourcesTest, MissingArtworkAndFontLeaveTheOtherControlsWorking)
{
  // A bundle without the knob strip and without the font.
  TempDir partial;
  for (const fs::directory_entry& e : fs::directory_iterator(BundleResources()))
    if (e.path().filename() != "KNOB.png" && e.path().filename() != "KNOB@2x.png" && e.path().extension() == ".png")
      fs::copy_file(e.path(), partial.Path() / e.path().filename());
  UseBundleResources(partial.Path());
  ScopedHome h(home.Path());

  IGraphicsCairo* ui = Open();
  ASSERT_EQ(ui->NControls(), 29);
  IControl* threshold = Control(2);
  EXPECT_TRUE(threshold->GetRECT().Empty());
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(threshold)->GetBitmap().N(), 0);
  // Nothing under the knob's place takes the drag, and nothing divides by zero.
  Drag(threshold, -50.f);
  dynamic_cast<IBKnobControl*>(threshold)->OnMouseDrag(0, 0, 0, -10, IMouseMod(true));
  EXPECT_EQ(plug->GetParam(kThresholdInt)->Value(), 10.0);
  // The others still work: a small knob shows its bubble without the font.
  Wheel(Editor(kMixInt), -1.f);
  EXPECT_EQ(plug->GetParam(kMixInt)->Value(), 99.0);
  EXPECT_TRUE(ui->GetBubbleControl()->IsShowing());
  EXPECT_GE(ui->GetBubbleControl()->GetContentRECT().W(), 50.f);
  Click(Control(27));
  Tick(2);
  EXPECT_TRUE(Control(19)->IsHidden());
  ui->DrawAll();
  ui->SetScreenScale(2.f);
  Tick();
}
} // namespace
} // namespace editortest
