#pragma once
// What `varnel render` is asked to do: its options as parsed from the command
// line, and its help text.
#include <string>
#include <vector>

#include "Settings.h"

namespace cli
{
/** --automate SECONDS:NAME=VALUE. */
struct TimedSetting
{
  double seconds = 0.0;
  Setting setting;
};

struct RenderOptions
{
  std::string input, output;
  std::string sideChain, loadState, saveState, meters, format, plugin;
  std::vector<Setting> sets;
  std::vector<TimedSetting> automations;
  int block = 512;
  bool bypass = false;
  bool compensateLatency = true;
  bool quiet = false;
  bool help = false;
};

/** Parses the arguments after "render"; a usage error for anything malformed. */
RenderOptions ParseRenderOptions(int argc, char** argv);

/** The text of 'varnel render --help'. */
std::string RenderUsage();
} // namespace cli
