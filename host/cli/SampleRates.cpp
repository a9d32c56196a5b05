#include "SampleRates.h"

#include "Command.h"
#include "Paths.h"

namespace cli
{
void RequireSupportedRate(int sampleRate, const std::string& path, const std::string& what)
{
  if (sampleRate < kLowestSampleRate)
    Fail(what + " " + Quote(path) + " is at " + std::to_string(sampleRate) +
         " Hz; the plug-in supports sample rates from " + std::to_string(kLowestSampleRate) + " Hz up");
}

void RequireSupportedInput(const AudioFileReader& file, const std::string& what)
{
  if (file.Channels() < 1 || file.Channels() > 2)
    Fail(Quote(file.Path()) + " has " + std::to_string(file.Channels()) +
         " channels; the plug-in takes 1 (mono) or 2 (stereo)");
  RequireSupportedRate(file.SampleRate(), file.Path(), what);
}
} // namespace cli
