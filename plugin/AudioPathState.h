#pragma once
// The audio callback's own state beside the plug-in's declared members (audio thread only).
#include <bit>
#include <cmath>
#include <cstdint>

#include "LibraryMath.h"

namespace varnel
{
/** The time-constant coefficient pow(0.01, 1 / ((ms x rate) x 0.001)), remembered for the last
    inputs: the copies rarely change, and pow is the dearest call of the sample step. */
struct CoefficientCache
{
  template <class Math = LibraryMath>
  double get(double ms, double rate)
  {
    if (!valid || std::bit_cast<uint64_t>(ms) != msBits || std::bit_cast<uint64_t>(rate) != rateBits)
    {
      coef = Math::pow(0.01, 1.0 / ((ms * rate) * 0.001));
      msBits = std::bit_cast<uint64_t>(ms);
      rateBits = std::bit_cast<uint64_t>(rate);
      valid = true;
    }
    return coef;
  }

  bool valid = false;
  uint64_t msBits = 0;
  uint64_t rateBits = 0;
  double coef = 0.0;
};

/** The refresh's slope 1 - 1 / ratio, remembered for the last ratio. */
struct SlopeCache
{
  double get(double ratio)
  {
    if (!valid || std::bit_cast<uint64_t>(ratio) != ratioBits)
    {
      slope = 1.0 - 1.0 / ratio;
      ratioBits = std::bit_cast<uint64_t>(ratio);
      valid = true;
    }
    return slope;
  }

  bool valid = false;
  uint64_t ratioBits = 0;
  double slope = 0.0;
};

/** The copies one stage reads at one sample, each read once; mode is a valid mode or 0. */
struct StageCopies
{
  int32_t mode;
  double inputGain;
  double ratio;
  double attackMs;
  double releaseMs;
  double thresholdDb;
  double mix;
  double makeUp;
};

/** Every copy one sample reads. */
struct SampleCopies
{
  StageCopies intStage;
  StageCopies intExtStage;
  int32_t external;
  int32_t oversampled;
  int32_t power;
};

struct AudioPathState
{
  // Attack and release coefficients of the Int and the Int/Ext stage.
  CoefficientCache attackInt, releaseInt, attackIntExt, releaseIntExt;
  SlopeCache slopeInt, slopeIntExt;

  // The needle values of the last stepped sample; published again by a block without
  // samples. 0.0 until a sample has stepped the needles.
  double latestNeedleInt = 0.0;
  double latestNeedleIntExt = 0.0;

  // The copies of the last processed sample. While settled, both compressors' settings and the
  // knee maps are what the refresh of these copies leaves (a reset unsettles them), so samples
  // that read the same copies change no setting.
  SampleCopies lastCopies{};
  bool settled = false;
};
} // namespace varnel
