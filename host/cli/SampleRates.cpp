/*
 * Compares a file's rate with kLowestSampleRate and reports a lower one through Fail: 10000 Hz is
 * refused, 10001 Hz passes.
 */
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
} // namespace cli
