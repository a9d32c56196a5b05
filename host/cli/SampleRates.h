#pragma once
// The sample rates this host runs the plug-in at, as a real host offers only
// the rates a plug-in supports.
#include <string>

namespace cli
{
/**
 * The lowest rate at which each of the plug-in's ten filter sections is tuned below half the
 * sample rate for every setting: at every rate it tunes its two DC blockers to 5000 Hz, its four
 * detector band-passes to 1500 Hz and its four detector high-passes to the HPF settings (20 to
 * 750 Hz). A section tuned at or above half the rate is unstable or silent, so the rate must
 * exceed twice 5000 Hz. The host keeps the number itself, as it includes none of the plug-in's
 * code; a test holds it to the plug-in's tuning.
 */
inline constexpr int kLowestSampleRate = 10001;

/** Fails for audio below kLowestSampleRate; what names the file in the message ("the input"). */
void RequireSupportedRate(int sampleRate, const std::string& path, const std::string& what);
} // namespace cli
