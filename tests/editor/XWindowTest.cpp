// `varnel editor` in a real X window: the test starts its own Xvfb, clicks
// the Power switch with a real X event through xdotool, reads the window's
// pixels, closes the window as a window manager would and checks the state
// the command saved; a fast drag of the corner resizer sent as one burst; and
// the bundle, hosted in this process, unloaded again and again after its
// editor drew text in a window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AAX_IEffectGUI.h"
#include "Bundle.h"
#include "BundleGUI.h"
#include "BundleInstance.h"
#include "EditorWindow.h"
#include "LayoutTable.h"

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program)
{
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size())
  {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

/** Starts a program with DISPLAY set; output goes to logPath. */
pid_t Spawn(const std::vector<std::string>& args, const std::string& display, const std::string& logPath)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/** Waits for a child; -1 if it does not end in time (it is then killed). */
int WaitFor(pid_t pid, std::chrono::milliseconds timeout)
{
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end)
  {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string ReadLog(const std::string& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** An Xvfb of its own on a display number nobody uses. */
class Xvfb
{
public:
  bool Start(const std::string& log)
  {
    for (int n = 70 + getpid() % 100; n < 400; ++n)
    {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      display = ":" + std::to_string(n);
      pid = Spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, "", log);
      if (pid <= 0) return false;
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < end)
      {
        if (Display* d = XOpenDisplay(display.c_str()))
        {
          connection = d;
          return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
          pid = -1;
          break; // taken after all: try the next number
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid > 0) Stop();
    }
    return false;
  }
  void Stop()
  {
    if (connection) XCloseDisplay(connection);
    connection = nullptr;
    if (pid > 0)
    {
      kill(pid, SIGTERM);
      WaitFor(pid, std::chrono::seconds(5));
    }
    pid = -1;
  }
  ~Xvfb() { Stop(); }

  std::string display;
  pid_t pid = -1;
  Display* connection = nullptr;
};

Window FindWindowNamed(Display* d, Window w, const char* name)
{
  char* wmName = nullptr;
  if (XFetchName(d, w, &wmName) && wmName)
  {
    const bool match = std::strcmp(wmName, name) == 0;
    XFree(wmName);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n))
  {
    for (unsigned i = 0; i < n && !found; ++i) found = FindWindowNamed(d, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

/** The window's pixels as 0xRRGGBB, row by row. */
std::vector<uint32_t> Capture(Display* d, Window w, int& width, int& height)
{
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable) return {};
  width = attrs.width;
  height = attrs.height;
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y * width + x)] = XGetPixel(image, x, y) & 0xffffff;
  XDestroyImage(image);
  return pixels;
}

void SavePNG(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data[y * stride + x] = pixels[static_cast<size_t>(y * width + x)];
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

/** The background artwork's pixel, 0xRRGGBB. */
class Background
{
public:
  explicit Background(const std::string& path) : mSurface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Background() { cairo_surface_destroy(mSurface); }
  bool Valid() const { return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  uint32_t At(int x, int y) const
  {
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(mSurface));
    return data[y * (cairo_image_surface_get_stride(mSurface) / 4) + x] & 0xffffff;
  }

private:
  cairo_surface_t* mSurface;
};

bool Near(uint32_t a, uint32_t b)
{
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 2) return false;
  return true;
}

/** The editor's view shows the face: plain places match the artwork and the Power switch's LED is lit. */
bool Drawn(const std::vector<uint32_t>& pixels, const Background& bg)
{
  for (auto [x, y] : {std::pair{500, 8}, std::pair{12, 200}, std::pair{985, 120}, std::pair{430, 300}})
    if (!Near(pixels[static_cast<size_t>(y * 998 + x)], bg.At(x, y))) return false;
  return !Near(pixels[static_cast<size_t>(150 * 998 + 300)], bg.At(300, 150));
}

/** Points inside a switch (its LED and its button) that show the switch, not the face. */
std::vector<std::pair<int, int>> SwitchPoints(const varnel_editor::ControlSpec& s)
{
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  return {{x + 15, y + 8}, {x + 15, y + 29}, {x + 8, y + 24}, {x + 22, y + 34}};
}

const char* MissingTool()
{
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) return tool;
  return nullptr;
}

/** `varnel editor` on an Xvfb of its own, saving its state to a file when its window is closed. */
class EditorSession
{
public:
  explicit EditorSession(const std::string& name)
  : dir(fs::temp_directory_path() / ("varnel_xwindow_" + name + "_" + std::to_string(getpid())))
  , log((dir / "log.txt").string())
  , state((dir / "state.bin").string())
  {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~EditorSession()
  {
    if (editor > 0) WaitFor(editor, std::chrono::milliseconds(0)); // kills it if a check ended the test early
    xvfb.Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /** Starts both and waits for the window to show the face at its first size. */
  void Start()
  {
    ASSERT_TRUE(xvfb.Start(log)) << ReadLog(log);
    d = xvfb.connection;
    editor = Spawn({VARNEL_EXECUTABLE, "editor", "--save-state", state}, xvfb.display, log);
    ASSERT_GT(editor, 0);
    const Background bg(VARNEL_SOURCE_DIR "/Resources/BG.png");
    ASSERT_TRUE(bg.Valid());
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end)
    {
      if (!window) window = FindWindowNamed(d, DefaultRootWindow(d), "VARNEL");
      if (window)
      {
        first = Capture(d, window, width, height);
        if (!first.empty() && width == 998 && height == 386 && Drawn(first, bg)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << ReadLog(log);
    ASSERT_EQ(width, 998);
    ASSERT_EQ(height, 386);
  }

  /** A point of the window in root coordinates. */
  std::pair<int, int> OnScreen(int x, int y) const
  {
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &sx, &sy, &child);
    return {sx, sy};
  }

  /** Runs one xdotool command line to its end. */
  void Xdotool(const std::vector<std::string>& args)
  {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t tool = Spawn(command, xvfb.display, log);
    ASSERT_GT(tool, 0);
    ASSERT_EQ(WaitFor(tool, std::chrono::seconds(10)), 0) << ReadLog(log);
  }

  /** Waits until the server has the pointer at (x, y) in root coordinates, with or without button 1 held. */
  bool PointerAt(int x, int y, bool button1)
  {
    for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;)
    {
      Window root, under;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (XQueryPointer(d, DefaultRootWindow(d), &root, &under, &rx, &ry, &wx, &wy, &mask) && rx == x && ry == y &&
          ((mask & Button1Mask) != 0) == button1)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  /** Closes the window as a window manager does, waits for the command to end and reads the state it saved. */
  void CloseAndReadState(std::vector<char>& blob)
  {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    const int status = WaitFor(editor, std::chrono::seconds(15));
    editor = -1;
    ASSERT_EQ(status, 0) << ReadLog(log);
    std::ifstream in(state, std::ios::binary);
    blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_EQ(blob.size(), 228u) << ReadLog(log);
  }

  fs::path dir;
  std::string log;
  std::string state;
  Xvfb xvfb;
  Display* d = nullptr;
  pid_t editor = -1;
  Window window = 0;
  std::vector<uint32_t> first; // the window's pixels once drawn
  int width = 0, height = 0;
};

TEST(XWindowTest, ClickingPowerInARealWindowHidesTheSwitchesAndIsSaved)
{
  if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
  EditorSession session("power");
  ASSERT_NO_FATAL_FAILURE(session.Start());
  Display* d = session.d;
  const Window window = session.window;
  const std::vector<uint32_t>& before = session.first;
  int w = session.width, h = session.height;
  SavePNG(before, w, h, "editor_window_before.png");
  const Background bg(VARNEL_SOURCE_DIR "/Resources/BG.png");

  const varnel_editor::ControlSpec* power = nullptr;
  std::vector<const varnel_editor::ControlSpec*> hidden;
  for (const varnel_editor::ControlSpec& s : varnel_editor::kLayoutControls)
  {
    if (s.paramIdx == kPower && s.cls == varnel_editor::kSwitch) power = &s;
    for (int slot : varnel_editor::kPowerHiddenSlots)
      if (s.paramIdx == slot) hidden.push_back(&s);
  }
  ASSERT_NE(power, nullptr);
  ASSERT_EQ(hidden.size(), 7u);
  // Shown before the click: at least one point of each switch differs from the face.
  for (const auto* s : hidden)
  {
    bool differs = false;
    for (auto [x, y] : SwitchPoints(*s)) differs |= !Near(before[static_cast<size_t>(y * w + x)], bg.At(x, y));
    EXPECT_TRUE(differs) << s->what << " is not drawn";
  }

  // A real click through the X server: move the pointer, wait until it is there, press and release.
  const auto [sx, sy] = session.OnScreen(static_cast<int>(power->x) + 15, static_cast<int>(power->y) + 29);
  ASSERT_NO_FATAL_FAILURE(session.Xdotool({"mousemove", std::to_string(sx), std::to_string(sy)}));
  ASSERT_TRUE(session.PointerAt(sx, sy, false)) << "the pointer did not move";
  ASSERT_NO_FATAL_FAILURE(session.Xdotool({"click", "1"}));

  // Within a few ticks the seven switches are gone: their places show the face.
  std::vector<uint32_t> after;
  bool allHidden = false;
  const auto hideEnd = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < hideEnd && !allHidden)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = Capture(d, window, w, h);
    if (after.empty()) continue;
    allHidden = true;
    for (const auto* s : hidden)
      for (auto [x, y] : SwitchPoints(*s)) allHidden &= Near(after[static_cast<size_t>(y * w + x)], bg.At(x, y));
  }
  if (!after.empty()) SavePNG(after, w, h, "editor_window_after.png");
  EXPECT_TRUE(allHidden) << "see editor_window_after.png\n" << ReadLog(session.log);
  // The Power switch itself is still drawn, now off, and the OFF lamp changed.
  const size_t lamp = static_cast<size_t>(39 * w + 751);
  EXPECT_NE(after[lamp], before[lamp]);

  // The saved state: the editor's size, then Power off.
  std::vector<char> blob;
  ASSERT_NO_FATAL_FAILURE(session.CloseAndReadState(blob));
  int32_t width = 0, height = 0;
  float scale = 0.f;
  double powerValue = -1.0, vca = -1.0;
  std::memcpy(&width, blob.data(), 4);
  std::memcpy(&height, blob.data() + 4, 4);
  std::memcpy(&scale, blob.data() + 8, 4);
  std::memcpy(&powerValue, blob.data() + 12 + 8 * kPower, 8);
  std::memcpy(&vca, blob.data() + 12 + 8 * kVCAInternal, 8);
  EXPECT_EQ(width, 998);
  EXPECT_EQ(height, 386);
  EXPECT_EQ(scale, 1.f);
  EXPECT_EQ(powerValue, 0.0);
  EXPECT_EQ(vca, 0.0);
}

// A press and a release split a burst of motion: the motion between them is the drag, even when
// the whole burst is read at once.
TEST(XWindowTest, AFastDragOfTheCornerResizerInOneBurstGrowsTheWindow)
{
  if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
  EditorSession session("burst");
  ASSERT_NO_FATAL_FAILURE(session.Start());
  const auto [px, py] = session.OnScreen(988, 376); // inside the resizer
  const int rx = px + 112, ry = py + 44;

  // The editor is held still while xdotool sends move, press, move, release, so the whole burst
  // waits in its queue, as it does behind a slow frame.
  ASSERT_EQ(kill(session.editor, SIGSTOP), 0);
  ASSERT_NO_FATAL_FAILURE(session.Xdotool({"mousemove", std::to_string(px), std::to_string(py), "mousedown", "1",
                                           "mousemove", std::to_string(rx), std::to_string(ry), "mouseup", "1"}));
  const bool burstDone = session.PointerAt(rx, ry, false);
  ASSERT_EQ(kill(session.editor, SIGCONT), 0);
  ASSERT_TRUE(burstDone) << "the burst did not reach the server";

  XWindowAttributes attrs{};
  for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;)
  {
    if (XGetWindowAttributes(session.d, session.window, &attrs) && attrs.width > 1050) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(attrs.width, 1050) << ReadLog(session.log);

  std::vector<char> blob;
  ASSERT_NO_FATAL_FAILURE(session.CloseAndReadState(blob));
  float scale = 0.f;
  std::memcpy(&scale, blob.data() + 8, 4);
  EXPECT_GT(scale, 1.05f);
}
// Load the bundle, open its editor in a window, turn a knob so that its value bubble draws
// text, close and unload: again and again in this process. At the end cairo lets go of everything
// it still caches, fonts included; anything of it that would call into an unloaded bundle (a
// font's release, say) ends the test there.
TEST(XWindowTest, TheBundleUnloadsCleanlyAfterItsEditorDrewText)
{
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
  const fs::path dir = fs::temp_directory_path() / ("varnel_xwindow_reload_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string log = (dir / "log.txt").string();
  Xvfb xvfb;
  ASSERT_TRUE(xvfb.Start(log)) << ReadLog(log);
  Display* d = xvfb.connection;
  setenv("DISPLAY", xvfb.display.c_str(), 1);

  const varnel_editor::ControlSpec& knob = varnel_editor::kLayoutControls[1]; // a knob with a value bubble
  const int kx = static_cast<int>(knob.x) + 35, ky = static_cast<int>(knob.y) + 35;
  fs::path object;
  for (int cycle = 0; cycle < 12; ++cycle)
  {
    std::string error;
    std::shared_ptr<host::Bundle> bundle = host::Bundle::Load(VARNEL_BUNDLE_PATH, error);
    ASSERT_NE(bundle, nullptr) << error;
    object = fs::path(VARNEL_BUNDLE_PATH) / "Contents" / bundle->Info().executable;
    std::unique_ptr<host::HostedInstance> instance =
      host::CreateBundleInstance(bundle, host::Layout::kStereo, 48000.0, false, error);
    ASSERT_NE(instance, nullptr) << error;
    {
      std::unique_ptr<host::BundleGUI> editor = host::BundleGUI::Create(bundle, *instance, error);
      ASSERT_NE(editor, nullptr) << error;
      AAX_IEffectGUI& gui = editor->GUI();
      hostgui::EditorWindow window;
      ASSERT_TRUE(window.Open(998, 386, "VARNEL reload", error)) << error;
      ASSERT_EQ(gui.SetViewContainer(&window), AAX_SUCCESS);
      const Window view = FindWindowNamed(d, window.Window(), "VARNEL editor view");
      ASSERT_NE(view, 0u);

      // The host's main loop until the view shows what it drew, then again once the bubble is up.
      auto runUntilChanged = [&](const std::vector<uint32_t>& before) {
        int w = 0, h = 0;
        for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;)
        {
          window.ProcessEvents();
          gui.TimerWakeup();
          std::vector<uint32_t> now = Capture(d, view, w, h);
          if (!now.empty() && now != before) return now;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::vector<uint32_t>{};
      };
      const std::vector<uint32_t> face = runUntilChanged({});
      ASSERT_FALSE(face.empty()) << "the view never showed";

      XEvent press{};
      press.xbutton.type = ButtonPress;
      press.xbutton.window = view;
      press.xbutton.x = kx;
      press.xbutton.y = ky;
      press.xbutton.button = Button1;
      press.xbutton.same_screen = True;
      XSendEvent(d, view, False, ButtonPressMask, &press);
      XEvent drag{};
      drag.xmotion.type = MotionNotify;
      drag.xmotion.window = view;
      drag.xmotion.x = kx;
      drag.xmotion.y = ky - 20;
      drag.xmotion.state = Button1Mask;
      drag.xmotion.same_screen = True;
      XSendEvent(d, view, False, PointerMotionMask, &drag);
      XFlush(d);
      ASSERT_FALSE(runUntilChanged(face).empty()) << "the knob's bubble never showed";

      XEvent release = press;
      release.xbutton.type = ButtonRelease;
      release.xbutton.y = ky - 20;
      release.xbutton.state = Button1Mask;
      XSendEvent(d, view, False, ButtonReleaseMask, &release);
      XFlush(d);
      for (int i = 0; i < 5; ++i)
      {
        gui.TimerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      gui.SetViewContainer(nullptr);
    }
    instance.reset();
    bundle.reset();
    ASSERT_FALSE(fs::exists(object) && dlopen(object.c_str(), RTLD_NOW | RTLD_NOLOAD)) << "cycle " << cycle;
  }
  cairo_debug_reset_static_data();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
} // namespace
