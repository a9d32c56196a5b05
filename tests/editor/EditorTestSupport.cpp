/*
 * Gives the editor tests a plug-in instance and the means to drive its editor as a user or a host
 * would. SetUp points the resource lookup at a temporary folder with artwork and font before it
 * creates the instance; Open then adds the window and runs one tick. The mouse helpers send events
 * at a control's position through the editor's own routing, while HostSet goes through the
 * instance. Tick, Editor and the mouse helpers need an open window, since they work on UI().
 */
#include "EditorTestSupport.h"

#include <cairo.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "Config.h"
#include "IGraphicsLinux.h"
#include "IGraphicsResources.h"
#include "IPlugAAX.h"

namespace editortest
{
TempDir::TempDir()
{
  static std::atomic<int> counter{0};
  // The process id separates test programs running side by side, the counter the folders within
  // one of them.
  mPath = fs::temp_directory_path() /
          ("varnel_editor_test_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1)));
  fs::remove_all(mPath);
  fs::create_directories(mPath);
}

TempDir::~TempDir()
{
  // The error_code form reports a failed removal without throwing, as an exception must not escape
  // a destructor.
  std::error_code ec;
  fs::remove_all(mPath, ec);
}

fs::path ArtworkDir() { return fs::path(VARNEL_SOURCE_DIR) / "Resources"; }
fs::path FontFile() { return VARNEL_FONT_FILE; }

const fs::path& BundleResources()
{
  static TempDir dir;
  // The static initializer runs the copy once, at the first call; dir is declared before it and so
  // exists by then. Later callers share the folder.
  static bool filled = [] {
    for (const fs::directory_entry& e : fs::directory_iterator(ArtworkDir()))
      if (e.path().extension() == ".png") fs::copy_file(e.path(), dir.Path() / e.path().filename());
    fs::copy_file(FontFile(), dir.Path() / "Roboto-Regular.ttf");
    return true;
  }();
  (void)filled;
  return dir.Path();
}

void UseBundleResources(const fs::path& dir)
{
  iplug::SetBundleResourcesPath(BUNDLE_ID, (dir.empty() ? BundleResources() : dir).c_str());
}

void WriteStrip(const std::string& path, int width, int frameHeight, const std::vector<uint32_t>& colours)
{
  const int frames = static_cast<int>(colours.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, frameHeight * frames);
  cairo_t* cr = cairo_create(s);
  for (int f = 0; f < frames; ++f)
  {
    const uint32_t c = colours[static_cast<size_t>(f)];
    cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0,
                          (c >> 24) / 255.0);
    // SOURCE replaces the pixel and its alpha instead of blending, so a translucent colour arrives
    // as given.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, f * frameHeight, width, frameHeight);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
  cairo_surface_destroy(s);
}

void EditorFixture::SetUp()
{
  UseBundleResources({});
  instance = std::make_unique<testsupport::LinkedInstance>();
  ASSERT_EQ(instance->Initialize(host::Layout::kStereo, 48000.0), AAX_SUCCESS);
  plug = dynamic_cast<VARNEL*>(instance->Plugin());
  ASSERT_NE(plug, nullptr);
}

void EditorFixture::TearDown()
{
  // plug is null when SetUp stopped early, as TearDown runs even then. The window closes before
  // the instance that holds the plug-in is destroyed.
  if (plug) plug->CloseWindow();
  instance.reset();
}

IGraphicsCairo* EditorFixture::Open(float screenScale)
{
  LinuxParentView parent;
  parent.backingScale = screenScale;
  EXPECT_NE(plug->OpenWindow(&parent), nullptr);
  IGraphicsCairo* ui = UI();
  EXPECT_NE(ui, nullptr);
  Tick();
  return ui;
}

void EditorFixture::Tick(int n)
{
  for (int i = 0; i < n; ++i) UI()->OnRedrawTick();
}

IControl* EditorFixture::Editor(int paramIdx) const
{
  // The search runs from the highest index down and skips controls that ignore the mouse, so a
  // display-only picture on the same slot is passed over.
  for (int i = UI()->NControls() - 1; i >= 0; --i)
    if (IControl* c = UI()->GetControl(i); c->GetParamIdx() == paramIdx && !c->GetIgnoreMouse()) return c;
  return nullptr;
}

void EditorFixture::Click(IControl* c, const IMouseMod& mod)
{
  UI()->OnMouseDown(CX(*c), CY(*c), mod);
  UI()->OnMouseUp(CX(*c), CY(*c), mod);
}

void EditorFixture::DoubleClick(IControl* c)
{
  Click(c);
  UI()->OnMouseDblClick(CX(*c), CY(*c), IMouseMod(true));
  UI()->OnMouseUp(CX(*c), CY(*c), IMouseMod(true));
}

void EditorFixture::Drag(IControl* c, float dY, int steps, const IMouseMod& mod)
{
  float y = CY(*c);
  UI()->OnMouseDown(CX(*c), y, mod);
  for (int i = 0; i < steps; ++i)
  {
    y += dY / static_cast<float>(steps);
    UI()->OnMouseDrag(CX(*c), y, 0.f, dY / static_cast<float>(steps), mod);
  }
  UI()->OnMouseUp(CX(*c), y, mod);
}

void EditorFixture::Wheel(IControl* c, float delta, const IMouseMod& mod) { UI()->OnMouseWheel(CX(*c), CY(*c), mod, delta); }

void EditorFixture::HostSet(int paramIdx, double realValue)
{
  const char* id = plug->GetHostParamID(paramIdx);
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(instance->SetValue(id, realValue), AAX_SUCCESS);
}
} // namespace editortest
