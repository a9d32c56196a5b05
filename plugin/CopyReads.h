#pragma once
// The audio callback's reads of the private copies: every copy once per sample, as one word
// each, and the check whether a sample reads the same copies as the last processed one.
#include <atomic>
#include <bit>
#include <cstdint>

#include "AudioPathState.h"
#include "CharacterModes.h"
#include "Chunk.h"
#include "RangeMap.h"
#include "VARNEL.h"

namespace varnel::block_detail
{
/** Reads a stage's copies, each once. */
[[gnu::always_inline]] inline StageCopies readStageCopies(const std::atomic<int32_t>& vca, const std::atomic<int32_t>& fet,
                                                          const std::atomic<int32_t>& opto,
                                                          const std::atomic<double>& inputGain,
                                                          const std::atomic<double>& ratio,
                                                          const std::atomic<double>& attackMs,
                                                          const std::atomic<double>& releaseMs, const RangeMap& threshold,
                                                          const std::atomic<double>& mix, const std::atomic<double>& makeUp)
{
  StageCopies c;
  c.mode = vca.load(relaxed) + fet.load(relaxed) + opto.load(relaxed);
  if (!findMode(c.mode)) c.mode = kModeNone;
  c.inputGain = inputGain.load(relaxed);
  c.ratio = ratio.load(relaxed);
  c.attackMs = attackMs.load(relaxed);
  c.releaseMs = releaseMs.load(relaxed);
  c.thresholdDb = threshold.result();
  c.mix = mix.load(relaxed);
  c.makeUp = makeUp.load(relaxed);
  return c;
}

/** The copies of a sample in the form they are read (the bits of each double, the sums of the
    codes, the flags as stored), for telling whether a later sample reads the same. A value
    that the handler cannot store then only counts as a change. */
struct CopiesDigest
{
  uint64_t doubles[15];
  int32_t integers[4];
};

/** The digest that the plug-in's copies give while they read as c. */
inline CopiesDigest digestOf(const SampleCopies& c)
{
  auto b = [](double v) { return std::bit_cast<uint64_t>(v); };
  const StageCopies& s = c.intStage;
  const StageCopies& t = c.intExtStage;
  return {{b(s.inputGain), b(s.ratio), b(s.attackMs), b(s.releaseMs), b(s.thresholdDb), b(s.mix), b(s.makeUp),
           b(t.inputGain), b(t.ratio), b(t.attackMs), b(t.releaseMs), b(t.thresholdDb), b(t.mix), b(t.makeUp),
           b(c.oversampled ? 2.0 : 0.0)},
          {s.mode, t.mode, c.external, c.power}};
}

/** True when the copies read now, each once, are those of the digest. */
[[gnu::always_inline]] inline bool copiesReadAs(const VARNEL& p, const CopiesDigest& digest)
{
  auto differ = [](const std::atomic<double>& a, uint64_t bits) { return std::bit_cast<uint64_t>(a.load(relaxed)) ^ bits; };
  const uint64_t* d = digest.doubles;
  const uint64_t doubles =
      differ(p.inputGainInt, d[0]) | differ(p.ratioInt, d[1]) | differ(p.attackMsInt, d[2]) |
      differ(p.releaseMsInt, d[3]) | differ(p.thresholdMapInt.outValue, d[4]) | differ(p.mixInt, d[5]) |
      differ(p.makeUpGainInt, d[6]) | differ(p.inputGainIntExt, d[7]) | differ(p.ratioIntExt, d[8]) |
      differ(p.attackMsIntExt, d[9]) | differ(p.releaseMsIntExt, d[10]) | differ(p.thresholdMapIntExt.outValue, d[11]) |
      differ(p.mixIntExt, d[12]) | differ(p.makeUpGainIntExt, d[13]) | differ(p.oversamplingFactor, d[14]);
  const int32_t* n = digest.integers;
  const int32_t integers =
      ((p.vcaCodeInt.load(relaxed) + p.fetCodeInt.load(relaxed) + p.optoCodeInt.load(relaxed)) ^ n[0]) |
      ((p.vcaCodeIntExt.load(relaxed) + p.fetCodeIntExt.load(relaxed) + p.optoCodeIntExt.load(relaxed)) ^ n[1]) |
      (p.externalSidechainOn.load(relaxed) ^ n[2]) | (p.powerOn.load(relaxed) ^ n[3]);
  return (doubles | static_cast<uint32_t>(integers)) == 0;
}

/** Every copy one sample reads, each once. */
[[gnu::always_inline]] inline SampleCopies readSampleCopies(const VARNEL& p)
{
  SampleCopies c;
  c.intStage = readStageCopies(p.vcaCodeInt, p.fetCodeInt, p.optoCodeInt, p.inputGainInt, p.ratioInt, p.attackMsInt,
                               p.releaseMsInt, p.thresholdMapInt, p.mixInt, p.makeUpGainInt);
  c.external = p.externalSidechainOn.load(relaxed) != 0;
  c.intExtStage = readStageCopies(p.vcaCodeIntExt, p.fetCodeIntExt, p.optoCodeIntExt, p.inputGainIntExt, p.ratioIntExt,
                                  p.attackMsIntExt, p.releaseMsIntExt, p.thresholdMapIntExt, p.mixIntExt,
                                  p.makeUpGainIntExt);
  // The handler stores 2.0 (one zero phase per sample) or 0.0.
  c.oversampled = p.oversamplingFactor.load(relaxed) == 2.0;
  c.power = p.powerOn.load(relaxed);
  return c;
}
} // namespace varnel::block_detail
