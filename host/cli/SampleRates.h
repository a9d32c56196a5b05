#pragma once
// The audio this host runs the plug-in on: its two layouts, and the sample
// rates it supports, as a real host offers only the rates a plug-in supports.
#include <string>

#include "AudioFile.h"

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

/** Fails unless the file has 1 channel (the mono instance) or 2 (the stereo one) at a supported rate. */
void RequireSupportedInput(const AudioFileReader& file, const std::string& what);
} // namespace cli
