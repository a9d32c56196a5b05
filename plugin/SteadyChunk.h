#pragma once
// A chunk in which every sample reads the copies that the compressors' settings and the knee
// maps already follow (AudioPathState::settled), with Power on. Then no setting changes within
// the chunk: each sample's refresh and knee-map fill would write the values already there, and
// every sample takes the same modes and path. So they are left out and the steps are
// specialised on the modes (SteadyDetector.h for the detectors); recurrences that do not depend
// on each other run in one loop, where the processor overlaps them (the high-pass of a stage
// without a character beside the other stage's detector or beside the DC blocker, the DC
// blocker beside the needles). Each state still sees its samples in order with the same
// operations, so the results are those of the changing road to the last bit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "BiquadPair.h"
#include "Chunk.h"
#include "OversamplerChunk.h"
#include "SoftClip.h"
#include "StageSteps.h"
#include "SteadyDetector.h"
#include "VARNEL.h"

namespace varnel::block_detail
{
template <class Probe>
class SteadyChunk
{
public:
  SteadyChunk(VARNEL& plug, const ChunkFrame& frame, const SampleCopies& copies, StageParts& intParts,
              StageParts& intExtParts)
  : p(plug), f(frame), c(copies), intParts(intParts), intExtParts(intExtParts)
  {
  }

  void run()
  {
    const int n = f.n;
    assumeSamples(n);
    const int32_t intMode = c.intStage.mode, intExtMode = c.intExtStage.mode;
    // Stage outputs: the Int stage's is x while it has no character, the Int/Ext stage's is the
    // Int stage's while it has none.
    const double* intOutL = f.xL;
    const double* intOutR = f.xR;
    const double* intExtOutL;
    const double* intExtOutR;
    double meterInt[kChunk], meterIntExt[kChunk];
    double envelope[kChunk], gainChange[kChunk];

    if (intMode != kModeNone)
    {
      withModeConstant(intMode, [&](auto mode) {
        detectorToEnvelope<decltype(mode)>(intParts, c.intStage, f.xL, f.xR, n, envelope);
      });
      gainChanges<Probe>(intParts.comp, envelope, n, gainChange);
      const StageCopies& s = c.intStage;
      const Pair inputGain = Lanes::broadcast(s.inputGain);
      for (int i = 0; i < n; ++i)
      {
        const Pair g = Lanes::mul(Lanes::make(f.xL[i], f.xR[i]), inputGain);
        const Pair out = intStageOutput(g, gainFactor<Probe>(gainChange[i]), s.inputGain, s.mix, s.makeUp);
        mIntOut[0][i] = Lanes::left(out);
        mIntOut[1][i] = Lanes::right(out);
        meterInt[i] = meterFactor<Probe>(gainChange[i]);
      }
      intOutL = mIntOut[0];
      intOutR = mIntOut[1];
    }

    const double* keyL = c.external ? f.key0 : intOutL;
    const double* keyR = c.external ? f.key1 : intOutR;
    if (intExtMode == kModeNone)
    {
      intExtOutL = intOutL;
      intExtOutR = intOutR;
      clipAndDecimate(intExtOutL, intExtOutR);
      // Both high-passes of stages without a character go beside the DC blocker.
      HighpassBeside intExtHighpass(p.detectorHighpassIntExt, keyL, keyR, c.intExtStage.inputGain, n);
      if (intMode == kModeNone)
      {
        HighpassBeside intHighpass(p.detectorHighpassInt, f.xL, f.xR, c.intStage.inputGain, n);
        outputs(nullptr, nullptr, intHighpass, intExtHighpass);
      }
      else
        outputs(meterInt, nullptr, intExtHighpass);
      return;
    }

    if (intMode == kModeNone)
    {
      HighpassBeside intHighpass(p.detectorHighpassInt, f.xL, f.xR, c.intStage.inputGain, n);
      withModeConstant(intExtMode, [&](auto mode) {
        detectorToEnvelope<decltype(mode)>(intExtParts, c.intExtStage, keyL, keyR, n, envelope, intHighpass);
      });
    }
    else
      withModeConstant(intExtMode, [&](auto mode) {
        detectorToEnvelope<decltype(mode)>(intExtParts, c.intExtStage, keyL, keyR, n, envelope);
      });
    gainChanges<Probe>(intExtParts.comp, envelope, n, gainChange);
    const StageCopies& s = c.intExtStage;
    for (int i = 0; i < n; ++i)
    {
      const Pair out = intExtStageOutput(Lanes::make(intOutL[i], intOutR[i]), gainFactor<Probe>(gainChange[i]),
                                         s.inputGain, s.mix, s.makeUp);
      mIntExtOut[0][i] = Lanes::left(out);
      mIntExtOut[1][i] = Lanes::right(out);
      meterIntExt[i] = meterFactor<Probe>(gainChange[i]);
    }
    clipAndDecimate(mIntExtOut[0], mIntExtOut[1]);
    if (intMode == kModeNone)
      outputs(nullptr, meterIntExt);
    else
      outputs(meterInt, meterIntExt);
  }

private:
  /** The clipper, at twice the rate with Oversampling on; leaves mClipped. */
  void clipAndDecimate(const double* sL, const double* sR)
  {
    const int n = f.n;
    assumeSamples(n);
    const Pair scale = Lanes::broadcast(kClipInputScale);
    if (!c.oversampled)
    {
      clipPairs(n, [&](int i) { return Lanes::mul(Lanes::make(sL[i], sR[i]), scale); },
                [&](int i, Pair y) {
                  mClipped[0][i] = Lanes::left(y);
                  mClipped[1][i] = Lanes::right(y);
                });
      return;
    }
    // Per sample the signal, then a zero phase.
    double callsL[2 * kChunk], callsR[2 * kChunk];
    for (int i = 0; i < n; ++i)
    {
      callsL[2 * i] = sL[i];
      callsR[2 * i] = sR[i];
      callsL[2 * i + 1] = 0.0;
      callsR[2 * i + 1] = 0.0;
    }
    double upL[2 * kChunk], upR[2 * kChunk];
    processCalls<Lanes, 2 * kChunk>(p.oversampler[0].upsampler, p.oversampler[1].upsampler, callsL, callsR, 2 * n,
                                    false, upL, upR);
    clipPairs(2 * n,
              [&](int j) {
                const Pair u = Lanes::make(upL[j], upR[j]);
                return Lanes::mul(Lanes::add(u, u), scale);
              },
              [&](int j, Pair y) {
                callsL[j] = Lanes::left(y);
                callsR[j] = Lanes::right(y);
              });
    // Only the signal phase's decimated sample is kept.
    processCalls<Lanes, 2 * kChunk>(p.oversampler[0].downsampler, p.oversampler[1].downsampler, callsL, callsR, 2 * n,
                                    true, mClipped[0], mClipped[1]);
  }

  /** softClip of count pairs, input(i) to output(i, y): the limits and scales go as pairs, the
      sines one call per value. */
  template <class Input, class Output>
  [[gnu::always_inline]] void clipPairs(int count, Input input, Output output)
  {
    double angles[4 * kChunk];
    for (int i = 0; i < count; ++i)
    {
      const Pair a = clipAngle<Lanes>(input(i));
      angles[2 * i] = Lanes::left(a);
      angles[2 * i + 1] = Lanes::right(a);
    }
    for (int k = 0; k < 2 * count; ++k) angles[k] = Probe::sin(angles[k]);
    for (int i = 0; i < count; ++i) output(i, clipFromSine<Lanes>(Lanes::make(angles[2 * i], angles[2 * i + 1])));
  }

  /** The DC blocker with the offset added back and the needles, each beside's step in the same
      loop. A needle without an input array (nullptr) is fed 0 at every sample; once its level
      is where a step with 0 leaves it, it stays there, and its steps are left out. */
  template <class NeedleInputInt, class NeedleInputIntExt, class... Beside>
  [[gnu::always_inline]] void outputs(NeedleInputInt meterInt, NeedleInputIntExt meterIntExt, Beside&... beside)
  {
    const double rate = p.GetSampleRate();
    const double coefInt = p.vuMeterInt.coefficientFor(rate), coefIntExt = p.vuMeterIntExt.coefficientFor(rate);
    auto settled = [](const VUClass& needle, double c) {
      return std::bit_cast<uint64_t>(nextNeedleLevel(needle.level, 0.0, c)) == std::bit_cast<uint64_t>(needle.level);
    };
    const bool stepInt = !std::is_null_pointer_v<NeedleInputInt> || !settled(p.vuMeterInt, coefInt);
    const bool stepIntExt = !std::is_null_pointer_v<NeedleInputIntExt> || !settled(p.vuMeterIntExt, coefIntExt);
    if (stepInt && stepIntExt)
      outputLoop<true, true>(meterInt, meterIntExt, coefInt, coefIntExt, beside...);
    else if (stepInt)
      outputLoop<true, false>(meterInt, meterIntExt, coefInt, coefIntExt, beside...);
    else if (stepIntExt)
      outputLoop<false, true>(meterInt, meterIntExt, coefInt, coefIntExt, beside...);
    else
      outputLoop<false, false>(meterInt, meterIntExt, coefInt, coefIntExt, beside...);
  }

  template <bool stepInt, bool stepIntExt, class NeedleInputInt, class NeedleInputIntExt, class... Beside>
  [[gnu::always_inline]] void outputLoop(NeedleInputInt meterInt, NeedleInputIntExt meterIntExt, double coefInt,
                                         double coefIntExt, Beside&... beside)
  {
    auto input = [](auto meter, int i) {
      if constexpr (std::is_null_pointer_v<decltype(meter)>)
        return 0.0;
      else
        return meter[i];
    };
    double needleInt = p.vuMeterInt.level, needleIntExt = p.vuMeterIntExt.level;
    BiquadPair<Lanes> dc(p.dcBlocker[0], p.dcBlocker[1]);
    for (int i = 0; i < f.n; ++i)
    {
      const Pair y = dc.process(Lanes::make(mClipped[0][i], mClipped[1][i]));
      f.out0[i] = Lanes::left(y) - f.offsetAfterFlip[i];
      f.out1[i] = Lanes::right(y) - f.offsetAfterFlip[i];
      if constexpr (stepInt) needleInt = nextNeedleLevel(needleInt, input(meterInt, i), coefInt);
      if constexpr (stepIntExt) needleIntExt = nextNeedleLevel(needleIntExt, input(meterIntExt, i), coefIntExt);
      (beside.step(i), ...);
    }
    dc.store();
    (beside.finish(), ...);
    p.vuMeterInt.level = p.audioPath.latestNeedleInt = needleInt;
    p.vuMeterIntExt.level = p.audioPath.latestNeedleIntExt = needleIntExt;
  }

  VARNEL& p;
  const ChunkFrame& f;
  const SampleCopies& c;
  StageParts& intParts;
  StageParts& intExtParts;
  double mIntOut[2][kChunk];
  double mIntExtOut[2][kChunk];
  double mClipped[2][kChunk];
};
} // namespace varnel::block_detail
