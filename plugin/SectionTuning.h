#pragma once
// The ten filter sections' settings, applied at the start of every block.
#include "Biquad.h"

namespace varnel
{
/** The output DC blocker: a band-pass so wide that it only takes out what lies below a few Hz. */
inline constexpr double kDcBlockerHz = 5000.0;
inline constexpr double kDcBlockerQ = 0.0005;
/** The detectors' fixed band-pass. */
inline constexpr double kDetectorBandpassHz = 1500.0;
inline constexpr double kDetectorBandpassQ = 0.05;
/** The detectors' adjustable high-pass. */
inline constexpr double kDetectorHighpassQ = 0.707;

/** Re-tunes a left and right pair of sections, keeping their states. */
inline void tunePair(Biquad (&sections)[2], BiquadType type, double hz, double q, double rate)
{
  sections[0].setBiquad(type, hz / rate, q, 0.0);
  sections[1].setBiquad(type, hz / rate, q, 0.0);
}
} // namespace varnel
