// `varnel editor`: opens the plug-in's editor as a host does, through the
// GUI object and a view container. With --screenshot it has no screen and
// writes a picture of the view; otherwise it opens an X11 window, plays the
// input (or a demo signal) through the instance on a real-time audio thread,
// and runs the editor until the window is closed.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AAX_IEffectGUI.h"
#include "ArgReader.h"
#include "AudioFile.h"
#include "BundleGUI.h"
#include "BundleInstance.h"
#include "Commands.h"
#include "PixelViewContainer.h"
#include "PluginBundle.h"
#include "Settings.h"
#include "WholeFile.h"

#if VARNEL_WITH_X11
#include "AudioThread.h"
#include "EditorWindow.h"
// Last: its macros would reach into the headers above.
#include <X11/Xlib.h>
#endif

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

const char* kUsage =
    "usage: varnel editor --screenshot FILE [options]\n"
    "       varnel editor [options]\n"
    "\n"
    "Opens the plug-in's editor as a host does. With --screenshot the editor opens\n"
    "without a screen, runs a few redraw ticks and FILE receives a PNG of the view.\n"
    "Otherwise it opens in a window on the X display: the knobs and switches work\n"
    "with the mouse, and the instance plays the input in a loop (a demo signal\n"
    "without one) on an audio thread paced in real time, so the needles move and\n"
    "edits are heard in the rendered result. Closing the window ends the command.\n"
    "\n"
    "options:\n"
    "  --screenshot FILE     write a PNG of the view instead of opening a window\n"
    "  --scale S             the editor's draw scale, 0.5 to 2 (default: the state's, else 1)\n"
    "  --screen-scale 1|2    the backing factor of the screen (picture only; default 1)\n"
    "  --set NAME=VALUE      set a host parameter before opening, by name (\"Power\") or\n"
    "                        identifier (\"15\"), the value in the parameter's unit (repeatable)\n"
    "  --load-state FILE     restore the instance's state chunk first\n"
    "  --save-state FILE     store the instance's state chunk after the editor has closed\n"
    "  --input FILE          the audio to play (1 or 2 channels; looped in a window,\n"
    "                        rendered once before a picture)\n"
    "  --output FILE         a window's rendered audio, as a 32-bit float WAV\n"
    "  --plugin PATH         the plug-in bundle to load (default: VARNEL.aaxplugin\n"
    "                        beside the program's folder)\n"
    "  --help                this text\n"
    "\n"
    "Settings apply in this order: --load-state, --set, then the editor opens.\n"
    "\n"
    "exit status: 0 done; 1 failed (no display, unreadable files, a picture that\n"
    "cannot be written, a missing or broken plug-in bundle); 2 bad options.\n";

struct Options
{
  std::string screenshot, loadState, saveState, input, output, plugin;
  std::vector<cli::Setting> sets;
  double scale = 0.0;
  double screenScale = 1.0;
  bool help = false;
};

void Error(const std::string& message) { std::fprintf(stderr, "varnel editor: %s\n", message.c_str()); }
void Warning(const std::string& message) { std::fprintf(stderr, "varnel editor: warning: %s\n", message.c_str()); }

bool ParseOptions(int argc, char** argv, Options& o, std::string& error)
{
  cli::ArgReader args(argc, argv);
  while (args.Next())
  {
    const std::string& arg = args.Arg();
    std::string v;
    if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--screenshot") { if (!args.Value(o.screenshot, error)) return false; }
    else if (arg == "--load-state") { if (!args.Value(o.loadState, error)) return false; }
    else if (arg == "--save-state") { if (!args.Value(o.saveState, error)) return false; }
    else if (arg == "--input") { if (!args.Value(o.input, error)) return false; }
    else if (arg == "--output") { if (!args.Value(o.output, error)) return false; }
    else if (arg == "--plugin") { if (!args.Value(o.plugin, error)) return false; }
    else if (arg == "--scale")
    {
      if (!args.Value(v, error)) return false;
      if (!cli::ParseNumber(v, o.scale) || o.scale < 0.5 || o.scale > 2.0)
      {
        error = "--scale '" + v + "': a number from 0.5 to 2";
        return false;
      }
    }
    else if (arg == "--screen-scale")
    {
      if (!args.Value(v, error)) return false;
      if (v != "1" && v != "2")
      {
        error = "--screen-scale '" + v + "': 1 or 2";
        return false;
      }
      o.screenScale = v == "2" ? 2.0 : 1.0;
    }
    else if (arg == "--set")
    {
      if (!args.Value(v, error)) return false;
      cli::Setting setting;
      if (!cli::ParseSetting(v, setting, error))
      {
        error = "--set '" + v + "': expected NAME=VALUE with VALUE a number";
        return false;
      }
      o.sets.push_back(setting);
    }
    else
    {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  if (!o.screenshot.empty() && !o.output.empty())
  {
    error = "--output belongs to a window; a picture renders nothing to keep";
    return false;
  }
  return true;
}

/** Interleaved frames of a 1- or 2-channel file. */
bool ReadInput(const std::string& path, std::vector<float>& frames, int& channels, double& sampleRate, std::string& error)
{
  cli::AudioFileReader reader;
  if (!reader.Open(path, error)) return false;
  if (reader.Channels() < 1 || reader.Channels() > 2)
  {
    error = path + ": " + std::to_string(reader.Channels()) + " channels; the editor plays 1 or 2";
    return false;
  }
  channels = reader.Channels();
  sampleRate = reader.SampleRate();
  frames.assign(static_cast<size_t>(reader.Frames() * channels), 0.f);
  const int64_t read = reader.Read(frames.data(), reader.Frames());
  if (read < 0)
  {
    error = path + ": read error";
    return false;
  }
  frames.resize(static_cast<size_t>(read * channels));
  return true;
}

bool SaveState(host::HostedInstance& instance, const std::string& path, std::string& error)
{
  std::vector<uint8_t> chunk;
  if (instance.GetChunk(chunk) != AAX_SUCCESS)
  {
    error = "the plug-in gave no state chunk";
    return false;
  }
  return cli::WriteWholeFile(path, chunk, error);
}

/**
 * The editor's draw scale for its next opening, through the state chunk: its
 * first three fields are the editor's width and height in points and its draw
 * scale, and a restore while the editor is closed decides how it opens (a
 * width or height of 0, as in a state whose editor was never open, becomes
 * the size the closed editor reports).
 */
bool SetEditorScale(host::HostedInstance& instance, AAX_IEffectGUI& gui, double scale, std::string& error)
{
  std::vector<uint8_t> chunk;
  constexpr size_t kEditorFields = 12;
  if (instance.GetChunk(chunk) != AAX_SUCCESS || chunk.size() < kEditorFields)
  {
    error = "the plug-in gave no state chunk to set the editor's scale in";
    return false;
  }
  int32_t size[2];
  std::memcpy(size, chunk.data(), sizeof size);
  if (size[0] == 0 || size[1] == 0)
  {
    AAX_Point closed;
    gui.GetViewSize(&closed);
    size[0] = static_cast<int32_t>(closed.horz);
    size[1] = static_cast<int32_t>(closed.vert);
  }
  const float drawScale = static_cast<float>(scale);
  std::memcpy(chunk.data(), size, sizeof size);
  std::memcpy(chunk.data() + sizeof size, &drawScale, sizeof drawScale);
  if (instance.SetChunk(chunk) != AAX_SUCCESS)
  {
    error = "the plug-in refused the editor's scale in its state chunk";
    return false;
  }
  return true;
}

/** Runs redraw ticks for a while, as the host's main loop would. */
void RunTicks(AAX_IEffectGUI& gui, std::chrono::milliseconds time)
{
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end)
  {
    gui.TimerWakeup();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int TakeScreenshot(const std::shared_ptr<const host::Bundle>& bundle, host::HostedInstance& instance, const Options& o,
                   const std::vector<float>& input, int channels)
{
  std::string error;
  if (!input.empty())
  {
    // Render the input once, so the needles show where it leaves them.
    std::vector<float> in[2], out[2];
    const int block = 512;
    for (int c = 0; c < 2; ++c)
    {
      in[c].assign(block, 0.f);
      out[c].assign(block, 0.f);
    }
    const float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    const size_t frames = input.size() / static_cast<size_t>(channels);
    for (size_t start = 0; start < frames; start += block)
    {
      const int n = static_cast<int>(std::min<size_t>(block, frames - start));
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) in[c][static_cast<size_t>(i)] = input[(start + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      instance.Render(ip, nullptr, op, n);
    }
  }

  const std::unique_ptr<host::BundleGUI> editor = host::BundleGUI::Create(bundle, instance, error);
  if (!editor)
  {
    Error(error);
    return kExitFailure;
  }
  AAX_IEffectGUI& gui = editor->GUI();
  if (o.scale > 0.0 && !SetEditorScale(instance, gui, o.scale, error))
  {
    Error(error);
    return kExitFailure;
  }
  // The editor presents its view into the container's pixels, which become the picture.
  hostgui::PixelViewContainer container(static_cast<float>(o.screenScale));
  gui.SetViewContainer(&container);
  if (container.Width() == 0)
  {
    gui.SetViewContainer(nullptr);
    Error("the editor did not open");
    return kExitFailure;
  }
  RunTicks(gui, std::chrono::milliseconds(120));
  gui.SetViewContainer(nullptr);
  const int w = container.Width(), h = container.Height();
  if (!container.WritePNG(o.screenshot, error))
  {
    Error(error);
    return kExitFailure;
  }
  std::fprintf(stderr, "varnel editor: wrote %s (%d x %d pixels)\n", o.screenshot.c_str(), w, h);
  if (!o.saveState.empty() && !SaveState(instance, o.saveState, error))
  {
    Error(error);
    return kExitFailure;
  }
  return 0;
}

#if VARNEL_WITH_X11
int XErrorIgnored(Display*, XErrorEvent* event)
{
  // A window that went away under a request is no reason to end the host.
  char text[128];
  XGetErrorText(event->display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "varnel editor: X error ignored: %s\n", text);
  return 0;
}

int RunWindow(const std::shared_ptr<const host::Bundle>& bundle, host::HostedInstance& instance, const Options& o,
              std::vector<float> input, int channels, double sampleRate)
{
  std::string error;
  XSetErrorHandler(XErrorIgnored);
  const std::unique_ptr<host::BundleGUI> editor = host::BundleGUI::Create(bundle, instance, error);
  if (!editor)
  {
    Error(error);
    return kExitFailure;
  }
  AAX_IEffectGUI& gui = editor->GUI();
  if (o.scale > 0.0 && !SetEditorScale(instance, gui, o.scale, error))
  {
    Error(error);
    return kExitFailure;
  }
  AAX_Point size;
  gui.GetViewSize(&size);
  hostgui::EditorWindow window;
  if (!window.Open(static_cast<int>(size.horz), static_cast<int>(size.vert), "VARNEL", error))
  {
    Error(error);
    return kExitFailure;
  }

  cli::AudioFileWriter writer;
  if (!o.output.empty() && !writer.Open(o.output, SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, static_cast<int>(sampleRate), error))
  {
    Error(error);
    return kExitFailure;
  }

  gui.SetViewContainer(&window);

  hostgui::AudioThread audio(instance, channels, sampleRate, std::move(input), !o.output.empty());
  audio.Start();
  std::fprintf(stderr, "varnel editor: window open; close it to end\n");

  std::vector<float> rendered;
  bool writeFailed = false;
  while (!gInterrupted && window.ProcessEvents())
  {
    gui.TimerWakeup();
    // This host keeps no automation lane: drop the gesture posts so they do not pile up.
    instance.TakeAutomationPosts();
    if (!o.output.empty() && audio.TakeRendered(rendered) > 0)
    {
      if (!writeFailed && !writer.Write(rendered.data(), static_cast<int64_t>(rendered.size()) / channels, error))
      {
        Error(error);
        writeFailed = true;
      }
      rendered.clear();
    }
    pollfd fd{window.ConnectionFd(), POLLIN, 0};
    poll(&fd, 1, 2);
  }

  // Close the editor first, so the state holds its size and scale.
  gui.SetViewContainer(nullptr);
  audio.Stop();
  int status = 0;
  if (!o.output.empty())
  {
    audio.TakeRendered(rendered);
    if (!writeFailed && !writer.Write(rendered.data(), static_cast<int64_t>(rendered.size()) / channels, error))
      writeFailed = true;
    if (writeFailed || !writer.Commit(error))
    {
      Error(error);
      status = kExitFailure;
    }
    else if (audio.DroppedSamples() > 0)
      std::fprintf(stderr, "varnel editor: warning: %lld samples were not written in time\n",
                   static_cast<long long>(audio.DroppedSamples()));
  }
  if (!o.saveState.empty() && !SaveState(instance, o.saveState, error))
  {
    Error(error);
    status = kExitFailure;
  }
  return status;
}
#else
int RunWindow(const std::shared_ptr<const host::Bundle>&, host::HostedInstance&, const Options&, std::vector<float>, int,
              double)
{
  Error("this build has no editor window (built without X11); --screenshot takes a picture");
  return kExitFailure;
}
#endif
} // namespace

int RunEditorCommand(int argc, char** argv)
{
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error))
  {
    Error(error);
    std::fputs("run 'varnel editor --help' for the options\n", stderr);
    return kExitUsage;
  }
  if (o.help)
  {
    std::fputs(kUsage, stdout);
    return 0;
  }

  std::vector<float> input;
  int channels = 2;
  double sampleRate = 48000.0;
  if (!o.input.empty() && !ReadInput(o.input, input, channels, sampleRate, error))
  {
    Error(error);
    return kExitFailure;
  }

  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(o.plugin, error);
  std::unique_ptr<host::HostedInstance> instance =
    bundle ? host::CreateBundleInstance(bundle, channels == 1 ? host::Layout::kMono : host::Layout::kStereo, sampleRate,
                                        false, error)
           : nullptr;
  if (!instance)
  {
    Error(error);
    return kExitFailure;
  }
  if (!o.loadState.empty())
  {
    std::vector<uint8_t> chunk;
    if (!cli::ReadWholeFile(o.loadState, chunk, error))
    {
      Error(error);
      return kExitFailure;
    }
    instance->SetChunk(chunk);
  }
  const std::vector<host::HostParameter> params = instance->ListParameters();
  for (const cli::Setting& setting : o.sets)
    if (!cli::ApplySetting(*instance, params, setting, Warning, error))
    {
      Error(error);
      return kExitUsage;
    }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!o.screenshot.empty()) return TakeScreenshot(bundle, *instance, o, input, channels);
  return RunWindow(bundle, *instance, o, std::move(input), channels, sampleRate);
}
