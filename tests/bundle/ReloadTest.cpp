// The bundle loaded, its editor opened and closed, and the bundle unloaded,
// again and again in one process: nothing stays behind (the sanitizers'
// leak check and, in a plain build, the heap's size), nothing of the bundle
// is left mapped, and nothing left in the process calls into its code.
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "AAX_IEffectGUI.h"
#include "Bundle.h"
#include "BundleGUI.h"
#include "BundleInstance.h"
#include "PixelViewContainer.h"
#include "TempBundle.h"

namespace
{
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainHeap = false; // the sanitizers keep the heap their own way (and check leaks themselves)
#else
constexpr bool kPlainHeap = true;
#endif

bool IsLoaded(const fs::path& object)
{
  void* handle = dlopen(object.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

/** A copy of the built bundle whose large bitmaps are a tenth of their size each way (their strips of
    101 frames stay whole): the same editor, drawn quickly enough for many cycles. */
fs::path SmallArtworkCopy(const testbundle::TempDir& dir)
{
  const fs::path copy = dir.Path() / "VARNEL.aaxplugin";
  fs::copy(VARNEL_BUNDLE_PATH, copy, fs::copy_options::recursive);
  for (const fs::directory_entry& entry : fs::directory_iterator(copy / "Contents" / "Resources"))
  {
    const fs::path file = entry.path();
    if (file.extension() != ".png") continue;
    if (file.stem().string().find("@2x") != std::string::npos)
    {
      fs::remove(file);
      continue;
    }
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (w * h > 64 * 1024)
    {
      cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w / 10, h / 10);
      cairo_t* cr = cairo_create(small);
      cairo_scale(cr, 0.1, 0.1);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      EXPECT_EQ(cairo_surface_write_to_png(small, file.c_str()), CAIRO_STATUS_SUCCESS) << file;
      cairo_surface_destroy(small);
    }
    cairo_surface_destroy(image);
  }
  return copy;
}

/** One cycle: load, create an instance, open its editor into pixels until it drew, close, unload. */
void Cycle(const fs::path& bundlePath, fs::path& object)
{
  std::string error;
  std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(bundlePath.string(), error);
  ASSERT_NE(bundle, nullptr) << error;
  object = fs::path(bundlePath) / "Contents" / bundle->Info().executable;
  std::unique_ptr<host::HostedInstance> instance =
    host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, error);
  ASSERT_NE(instance, nullptr) << error;
  {
    std::unique_ptr<host::BundleGUI> gui = host::BundleGUI::Create(bundle, *instance, error);
    ASSERT_NE(gui, nullptr) << error;
    hostgui::PixelViewContainer container;
    ASSERT_EQ(gui->GUI().SetViewContainer(&container), AAX_SUCCESS);
    ASSERT_GT(container.Width(), 0);
    // The host's wakeups until the first redraw tick has presented the background (from the corner).
    for (int wakeups = 0; container.Pixel(0, 0) == 0; ++wakeups)
    {
      ASSERT_LT(wakeups, 5000) << "the editor never drew";
      gui->GUI().TimerWakeup();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gui->GUI().SetViewContainer(nullptr);
  }
  instance.reset();
  EXPECT_TRUE(bundle->CanUnloadNow());
  bundle.reset();
  EXPECT_FALSE(IsLoaded(object)) << "the bundle's code stayed mapped";
}

TEST(BundleReload, TwoHundredCyclesWithTheEditorLeaveNothingBehind)
{
  constexpr int kWarmUp = 20, kCycles = 200;
  const testbundle::TempDir dir;
  const fs::path bundle = SmallArtworkCopy(dir);
  fs::path object;
  size_t heapAfterWarmUp = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle)
  {
    ASSERT_NO_FATAL_FAILURE(Cycle(bundle, object)) << "cycle " << cycle;
    if (cycle + 1 == kWarmUp) heapAfterWarmUp = HeapInUse();
  }
  if (kPlainHeap)
  {
    const size_t heap = HeapInUse();
    const double perCycle = (static_cast<double>(heap) - static_cast<double>(heapAfterWarmUp)) / (kCycles - kWarmUp);
    std::printf("heap %zu after the warm-up, %zu at the end: %.1f bytes per cycle\n", heapAfterWarmUp, heap, perCycle);
    EXPECT_LT(perCycle, 256.0) << "a leak of the old editor grew the heap by some 3000 bytes per cycle";
  }
  // cairo lets go of every font and surface it still caches: any of them that would call into the
  // unloaded bundle's code ends the test here.
  cairo_debug_reset_static_data();
}
} // namespace
