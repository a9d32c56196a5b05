// `varnel editor`: opens the plug-in's editor as a host does, through the
// GUI object and a view container. With --screenshot it has no screen and
// writes a picture of the view; otherwise it opens an X11 window, plays the
// input (or a demo signal) through the instance on a real-time audio thread,
// and runs the editor until the window is closed.
#include <poll.h>

#include <algorithm>
#include <chrono>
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
#include "Command.h"
#include "Commands.h"
#include "Interrupts.h"
#include "Paths.h"
#include "PixelViewContainer.h"
#include "PluginBundle.h"
#include "SampleRates.h"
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
using cli::Fail;
using cli::kExitDone;
using cli::kExitFailed;

// A state chunk is a few hundred bytes; a file much larger than that is no state file.
constexpr size_t kStateSizeLimit = 64 * 1024;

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
    "  --input FILE          the audio to play (1 or 2 channels, %d Hz or more; looped\n"
    "                        in a window, rendered once before a picture)\n"
    "  --output FILE         a window's rendered audio, as a 32-bit float WAV\n"
    "  --plugin PATH         the plug-in bundle to load (default: VARNEL.aaxplugin\n"
    "                        beside the program's folder)\n"
    "  --help                this text\n"
    "\n"
    "Settings apply in this order: --load-state, --set, then the editor opens.\n"
    "\n"
    "exit status: 0 done; 1 failed (no display, unreadable files, an input below\n"
    "%d Hz, a picture that cannot be written, a missing or broken plug-in bundle);\n"
    "2 bad options; 130, 143, 129 the window was closed by SIGINT, SIGTERM, SIGHUP\n"
    "(after the state and the output are saved).\n";

struct Options
{
  std::string screenshot, loadState, saveState, input, output, plugin;
  std::vector<cli::Setting> sets;
  double scale = 0.0;
  double screenScale = 1.0;
  bool help = false;
};

Options ParseOptions(int argc, char** argv)
{
  Options o;
  cli::ArgReader args(argc, argv);
  while (args.Next())
  {
    const std::string& arg = args.Arg();
    if (!args.IsOption()) cli::UsageError("unexpected argument '" + arg + "'");
    if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--screenshot") o.screenshot = args.NonEmptyValue("a file name");
    else if (arg == "--load-state") o.loadState = args.NonEmptyValue("a file name");
    else if (arg == "--save-state") o.saveState = args.NonEmptyValue("a file name");
    else if (arg == "--input") o.input = args.NonEmptyValue("a file name");
    else if (arg == "--output") o.output = args.NonEmptyValue("a file name");
    else if (arg == "--plugin") o.plugin = cli::PluginPathValue(args);
    else if (arg == "--scale")
    {
      const std::string v = args.Value();
      if (!cli::ParseNumber(v, o.scale) || o.scale < 0.5 || o.scale > 2.0) cli::UsageError("--scale '" + v + "': a number from 0.5 to 2");
    }
    else if (arg == "--screen-scale")
    {
      const std::string v = args.Value();
      if (v != "1" && v != "2") cli::UsageError("--screen-scale '" + v + "': 1 or 2");
      o.screenScale = v == "2" ? 2.0 : 1.0;
    }
    else if (arg == "--set") o.sets.push_back(cli::ParseSetting(args.Value(), "--set"));
    else cli::UsageError("unknown option '" + arg + "'");
  }
  if (!o.screenshot.empty() && !o.output.empty()) cli::UsageError("--output belongs to a window; a picture renders nothing to keep");
  return o;
}

/** Interleaved frames of a 1- or 2-channel file at a supported rate (as much of it as can be read). */
void ReadInput(const std::string& path, std::vector<float>& frames, int& channels, double& sampleRate)
{
  cli::AudioFileReader reader;
  reader.Open(path, "the input");
  if (reader.Channels() < 1 || reader.Channels() > 2)
    Fail(cli::Quote(path) + " has " + std::to_string(reader.Channels()) + " channels; the editor plays 1 or 2");
  cli::RequireSupportedRate(reader.SampleRate(), path, "the input");
  channels = reader.Channels();
  sampleRate = reader.SampleRate();
  frames.assign(static_cast<size_t>(reader.Frames() * channels), 0.f);
  const int64_t read = reader.Read(frames.data(), reader.Frames());
  frames.resize(static_cast<size_t>(read * channels));
  if (!reader.PrematureEnd().empty())
    cli::Warn("premature end of file: " + cli::Quote(path) + " (" + reader.PrematureEnd() + "); playing what could be read");
}

void SaveState(host::HostedInstance& instance, const std::string& path)
{
  std::vector<uint8_t> chunk;
  if (instance.GetChunk(chunk) != AAX_SUCCESS) Fail("the plug-in gave no state chunk");
  cli::WriteWholeFile(path, chunk, "the --save-state file");
}

/**
 * The editor's draw scale for its next opening, through the state chunk: its
 * first three fields are the editor's width and height in points and its draw
 * scale, and a restore while the editor is closed decides how it opens (a
 * width or height of 0, as in a state whose editor was never open, becomes
 * the size the closed editor reports).
 */
void SetEditorScale(host::HostedInstance& instance, AAX_IEffectGUI& gui, double scale)
{
  std::vector<uint8_t> chunk;
  constexpr size_t kEditorFields = 12;
  if (instance.GetChunk(chunk) != AAX_SUCCESS || chunk.size() < kEditorFields)
    Fail("the plug-in gave no state chunk to set the editor's scale in");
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
  if (instance.SetChunk(chunk) != AAX_SUCCESS) Fail("the plug-in refused the editor's scale in its state chunk");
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
  if (!editor) Fail(error);
  AAX_IEffectGUI& gui = editor->GUI();
  if (o.scale > 0.0) SetEditorScale(instance, gui, o.scale);
  // The editor presents its view into the container's pixels, which become the picture.
  hostgui::PixelViewContainer container(static_cast<float>(o.screenScale));
  gui.SetViewContainer(&container);
  if (container.Width() == 0)
  {
    gui.SetViewContainer(nullptr);
    Fail("the editor did not open");
  }
  RunTicks(gui, std::chrono::milliseconds(120));
  gui.SetViewContainer(nullptr);
  const int w = container.Width(), h = container.Height();
  if (!container.WritePNG(o.screenshot, error)) Fail(error);
  std::fprintf(stderr, "varnel editor: wrote %s (%d x %d pixels)\n", o.screenshot.c_str(), w, h);
  if (!o.saveState.empty()) SaveState(instance, o.saveState);
  return kExitDone;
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
  if (!editor) Fail(error);
  AAX_IEffectGUI& gui = editor->GUI();
  if (o.scale > 0.0) SetEditorScale(instance, gui, o.scale);
  AAX_Point size;
  gui.GetViewSize(&size);
  hostgui::EditorWindow window;
  if (!window.Open(static_cast<int>(size.horz), static_cast<int>(size.vert), "VARNEL", error)) Fail(error);

  // A live session's length is not known in advance: a plain WAV.
  cli::AudioFileWriter writer;
  if (!o.output.empty()) writer.Open(o.output, SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, static_cast<int>(sampleRate), 0);

  gui.SetViewContainer(&window);

  hostgui::AudioThread audio(instance, channels, sampleRate, std::move(input), !o.output.empty());
  audio.Start();
  std::fprintf(stderr, "varnel editor: window open; close it to end\n");

  // A failed write ends the output, not the session; it is reported when the window closes.
  std::string writeError;
  auto write = [&](const std::vector<float>& frames) {
    if (!writeError.empty()) return;
    try
    {
      writer.Write(frames.data(), static_cast<int64_t>(frames.size()) / channels);
    }
    catch (const cli::CommandError& e)
    {
      writeError = e.what();
      cli::Warn(writeError);
    }
  };
  std::vector<float> rendered;
  while (!cli::InterruptSignal() && window.ProcessEvents())
  {
    gui.TimerWakeup();
    // This host keeps no automation lane: drop the gesture posts so they do not pile up.
    instance.TakeAutomationPosts();
    if (!o.output.empty() && audio.TakeRendered(rendered) > 0)
    {
      write(rendered);
      rendered.clear();
    }
    pollfd fd{window.ConnectionFd(), POLLIN, 0};
    poll(&fd, 1, 2);
  }

  // Close the editor first, so the state holds its size and scale.
  gui.SetViewContainer(nullptr);
  audio.Stop();
  if (!o.output.empty())
  {
    audio.TakeRendered(rendered);
    write(rendered);
    if (!writeError.empty()) Fail(writeError);
    writer.Commit();
    if (audio.DroppedSamples() > 0)
      cli::Warn(std::to_string(audio.DroppedSamples()) + " samples were not written in time");
  }
  if (!o.saveState.empty()) SaveState(instance, o.saveState);
  const int signal = cli::InterruptSignal();
  return signal ? cli::ExitStatusForSignal(signal) : kExitDone;
}
#else
int RunWindow(const std::shared_ptr<const host::Bundle>&, host::HostedInstance&, const Options&, std::vector<float>, int,
              double)
{
  Fail("this build has no editor window (built without X11); --screenshot takes a picture");
}
#endif
} // namespace

int RunEditorCommand(int argc, char** argv)
{
  const Options o = ParseOptions(argc, argv);
  if (o.help)
  {
    std::printf(kUsage, cli::kLowestSampleRate, cli::kLowestSampleRate);
    return kExitDone;
  }

  std::vector<float> input;
  int channels = 2;
  double sampleRate = 48000.0;
  if (!o.input.empty()) ReadInput(o.input, input, channels, sampleRate);

  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(o.plugin);
  const std::unique_ptr<host::HostedInstance> instance =
    cli::CreateInstance(bundle, channels == 1 ? host::Layout::kMono : host::Layout::kStereo, sampleRate, false);
  if (!o.loadState.empty())
    instance->SetChunk(cli::ReadBoundedFile(o.loadState, kStateSizeLimit, "the --load-state file"));
  const std::vector<host::HostParameter> params = instance->ListParameters();
  for (const cli::Setting& setting : o.sets) cli::ApplySetting(*instance, params, setting);

  cli::CatchInterrupts();
  if (!o.screenshot.empty()) return TakeScreenshot(bundle, *instance, o, input, channels);
  return RunWindow(bundle, *instance, o, std::move(input), channels, sampleRate);
}
