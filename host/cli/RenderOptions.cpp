/*
 * Turns the command line of a render into a RenderOptions and builds the help text. Parsing is one
 * pass over the arguments that collects operands apart from options, followed by checks on the
 * operands. Values are checked here for form and range only; whether a parameter exists or a file
 * can be opened is found out later, when the render has its instance and inputs. Malformed
 * arguments end in UsageError.
 */
#include "RenderOptions.h"

#include <cmath>
#include <cstdio>

#include "ArgReader.h"
#include "AudioFile.h"
#include "Command.h"
#include "SampleRates.h"

namespace cli
{
namespace
{
// A printf format, filled in by RenderUsage with a number, a string and a number, in that order. A
// conversion added or moved here needs the same change in that call, and a literal percent sign
// must be doubled. Defaults and limits such as 512 and 65536 are written out, so they have to be
// kept in step with RenderOptions and ParseBlock.
const char* kUsage =
    "usage: varnel render INPUT OUTPUT [options]\n"
    "\n"
    "Renders INPUT through one instance of the plug-in, as a host does: the mono\n"
    "instance for a 1-channel file, the stereo one for 2 channels, initialised at the\n"
    "file's sample rate (%d Hz or more), fed in blocks. A file that ends before\n"
    "its header says is rendered as far as it can be read, with a warning. OUTPUT\n"
    "keeps INPUT's file type and sample format unless --format says otherwise;\n"
    "integer formats clip at full scale, floating ones keep what lies beyond it. A\n"
    "WAV too large for its 4 GiB header is written as RF64.\n"
    "OUTPUT is written to a temporary file beside it and renamed at the end, so a\n"
    "failed or interrupted render leaves no partial file and an existing OUTPUT (even\n"
    "INPUT itself) unchanged; a symbolic link keeps pointing at the replaced file. A\n"
    "device, FIFO or socket is written directly, as a stream (in a type that streams:\n"
    "au, flac or ogg). A file you may not write is never replaced.\n"
    "\n"
    "options:\n"
    "  --set NAME=VALUE          set a host parameter before rendering, by its name\n"
    "                            (\"Threshold Int\") or identifier (\"1\"..\"25\"), the value in\n"
    "                            the parameter's unit; out-of-range values are clamped\n"
    "                            with a warning (repeatable; see 'varnel params')\n"
    "  --automate SECONDS:NAME=VALUE\n"
    "                            change a parameter at that time of INPUT; the block\n"
    "                            is split so the change lands on the nearest frame; a\n"
    "                            time beyond the end is ignored with a warning\n"
    "                            (repeatable)\n"
    "  --sidechain FILE          a 1-channel file on the side-chain input, at INPUT's\n"
    "                            sample rate; silence after its end. It is heard with\n"
    "                            --set \"External Sidechain=1\" and a character on in\n"
    "                            the Int/Ext stage\n"
    "  --block N                 frames per block, 1 to 65536 (default 512)\n"
    "  --plugin PATH             the plug-in bundle to load (default: VARNEL.aaxplugin\n"
    "                            beside the program's folder)\n"
    "  --bypass                  switch on the framework's master bypass\n"
    "  --load-state FILE         restore the instance's state chunk before the settings\n"
    "  --save-state FILE         store the instance's state chunk after the render\n"
    "  --meters FILE             write a CSV row per block: block,start_frame,frames,\n"
    "                            meter_int,meter_int_ext,latency\n"
    "  --no-latency-compensation write the plug-in's output stream as it comes; by\n"
    "                            default the latency reported after the first block is\n"
    "                            removed and OUTPUT has INPUT's length\n"
    "  --format TYPE[:ENCODING]  the output's file type and/or encoding (':ENCODING'\n"
    "                            alone keeps the type); %s\n"
    "  --quiet                   no progress bar and no summary\n"
    "  --help                    this text\n"
    "  --                        the end of the options (before a file name that\n"
    "                            starts with '-')\n"
    "\n"
    "Settings apply in this order: --load-state, --set, --bypass. A progress bar is\n"
    "shown on stderr while it is a terminal; a one-line summary ends the render.\n"
    "No two of INPUT, OUTPUT, --sidechain, --meters, --save-state and --load-state\n"
    "may name the same file where one of them is written, except OUTPUT over INPUT.\n"
    "\n"
    "exit status: 0 done; 1 the render failed (missing, unreadable, empty or\n"
    "non-audio input, more than 2 channels, a sample rate below %d Hz, a\n"
    "side-chain that is not 1 channel or not at INPUT's rate, an output that cannot\n"
    "be written, a missing or broken plug-in bundle); 2 bad options (unknown option\n"
    "or parameter, a value that is not a number, a block size out of range, two\n"
    "options naming one file);\n"
    "130 interrupted (SIGINT), 143 terminated (SIGTERM), 129 hung up (SIGHUP).\n";

// Parses as a double and tests before converting: 1.5 differs from its floor and is refused, as
// are 0 and 65537, while 65536 passes. Since the range is known by then, the cast to int cannot
// overflow.
int ParseBlock(const std::string& text)
{
  double n = 0.0;
  if (!ParseNumber(text, n) || n != std::floor(n) || n < 1 || n > 65536)
    UsageError("--block '" + text + "': a whole number from 1 to 65536");
  return static_cast<int>(n);
}

// Splits at the first colon, so 1.5:Threshold Int=-20 gives 1.5 seconds and the setting Threshold
// Int=-20, and any later colon stays in the setting. A missing colon is tested first, because
// substr would otherwise take the whole text as the time. The name is not looked up here;
// PlanAutomation does that once the parameters are listed.
TimedSetting ParseTimedSetting(const std::string& text)
{
  TimedSetting timed;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), timed.seconds) || timed.seconds < 0.0)
    UsageError("--automate '" + text + "': expected SECONDS:NAME=VALUE with SECONDS a finite number from 0");
  timed.setting = ParseSetting(text.substr(colon + 1), "--automate");
  return timed;
}
} // namespace

// For an option with a single value the last use wins, while --set and --automate add to their
// lists in the order given, which is the order ApplySettings and PlanAutomation go through them.
RenderOptions ParseRenderOptions(int argc, char** argv)
{
  RenderOptions o;
  std::vector<std::string> operands;
  ArgReader args(argc, argv);
  while (args.Next())
  {
    const std::string& arg = args.Arg();
    // Asked before any name is compared, so an argument the reader counts as an operand becomes a
    // file name even if it is spelled like an option.
    if (!args.IsOption()) operands.push_back(arg);
    else if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--bypass") o.bypass = true;
    else if (arg == "--quiet" || arg == "-q") o.quiet = true;
    else if (arg == "--no-latency-compensation") o.compensateLatency = false;
    else if (arg == "--sidechain") o.sideChain = args.NonEmptyValue("a file name");
    else if (arg == "--plugin") o.plugin = PluginPathValue(args);
    else if (arg == "--load-state") o.loadState = args.NonEmptyValue("a file name");
    else if (arg == "--save-state") o.saveState = args.NonEmptyValue("a file name");
    else if (arg == "--meters") o.meters = args.NonEmptyValue("a file name");
    else if (arg == "--format") o.format = args.NonEmptyValue("a type, an encoding or both");
    else if (arg == "--block") o.block = ParseBlock(args.Value());
    else if (arg == "--set") o.sets.push_back(ParseSetting(args.Value(), "--set"));
    else if (arg == "--automate") o.automations.push_back(ParseTimedSetting(args.Value()));
    else UsageError("unknown option '" + arg + "'");
  }
  // Help needs no file names, so it returns before the operand checks. The loop has seen all
  // arguments by now, so an unknown option is an error even beside --help.
  if (o.help) return o;
  if (operands.size() < 2) UsageError("INPUT and OUTPUT are needed");
  // Names the first surplus argument, often part of a file name with spaces that was not quoted.
  if (operands.size() > 2) UsageError("too many arguments: '" + operands[2] + "'");
  // An empty string stands for an option not given elsewhere in RenderOptions, so it is refused as
  // a file name here.
  if (operands[0].empty() || operands[1].empty()) UsageError("INPUT and OUTPUT need file names; '' names none");
  o.input = operands[0];
  o.output = operands[1];
  return o;
}

// snprintf cuts the text at 8191 characters without failing, so the buffer must grow if the help
// ever comes near that length.
std::string RenderUsage()
{
  std::vector<char> text(8192);
  std::snprintf(text.data(), text.size(), kUsage, kLowestSampleRate, FormatHelp(), kLowestSampleRate);
  return text.data();
}
} // namespace cli
