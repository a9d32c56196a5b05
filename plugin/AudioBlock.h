#pragma once
// One block of the audio callback, written once as a template on its probe (AudioProbe.h):
// VARNEL::ProcessBlock runs it with the shipped probe, the tests and the benchmark with theirs.
// Included only where a block is run; VARNEL.h does not include it. A chunk whose samples all
// read the copies of the last processed sample takes the steady road (SteadyChunk.h), any other
// the changing road (ChangingChunk.h).
#include <algorithm>

#include "AudioPathState.h"
#include "ChangingChunk.h"
#include "Chunk.h"
#include "CopyReads.h"
#include "SectionTuning.h"
#include "StageSteps.h"
#include "SteadyChunk.h"
#include "VARNEL.h"

namespace varnel
{
namespace block_detail
{
template <class Probe>
class AudioBlock
{
public:
  AudioBlock(VARNEL& plug, Probe& probe)
  : p(plug), probe(probe), state(plug.audioPath),
    intParts{p.detectorHighpassInt, p.detectorBandpassInt, p.compressorInt, p.kneeMapInt,
             state.attackInt,       state.releaseInt,        state.slopeInt},
    intExtParts{p.detectorHighpassIntExt, p.detectorBandpassIntExt, p.compressorIntExt, p.kneeMapIntExt,
                state.attackIntExt,       state.releaseIntExt,        state.slopeIntExt}
  {
  }

  void run(double** inputs, double** outputs, int nFrames)
  {
    // Block set-up: all ten sections re-tuned for the current rate, with Power on or off.
    const double fs = p.GetSampleRate();
    tunePair(p.dcBlocker, kBiquadBandPass, kDcBlockerHz, kDcBlockerQ, fs);
    tunePair(p.detectorBandpassInt, kBiquadBandPass, kDetectorBandpassHz, kDetectorBandpassQ, fs);
    tunePair(p.detectorBandpassIntExt, kBiquadBandPass, kDetectorBandpassHz, kDetectorBandpassQ, fs);
    tunePair(p.detectorHighpassInt, kBiquadHighPass, p.hpfFreqInt.load(relaxed), kDetectorHighpassQ, fs);
    tunePair(p.detectorHighpassIntExt, kBiquadHighPass, p.hpfFreqIntExt.load(relaxed), kDetectorHighpassQ, fs);

    if (p.powerOn.load(relaxed) == 0)
    {
      // Power off: each connected output is its input, unchanged.
      const int nOut = std::min(p.NChannelsConnected(iplug::kOutput), 2);
      for (int i = 0; i < nFrames; ++i)
        for (int c = 0; c < nOut; ++c) outputs[c][i] = inputs[c][i];
      if (p.GetLatency() != 0) p.SetLatency(0);
      p.meterValueInt.store(0.0, relaxed);
      p.meterValueIntExt.store(0.0, relaxed);
      return;
    }

    for (int start = 0; start < nFrames; start += kChunk)
    {
      ChunkFrame f;
      f.start = start;
      f.n = std::min(kChunk, nFrames - start);
      f.in0 = inputs[0] + start;
      f.in1 = inputs[1] + start;
      f.key0 = inputs[2] + start;
      f.key1 = inputs[3] + start;
      f.out0 = outputs[0] + start;
      f.out1 = outputs[1] + start;
      chunk(f);
    }

    // End of block: publish the needles, report a changed latency.
    p.meterValueInt.store(state.latestNeedleInt, relaxed);
    p.meterValueIntExt.store(state.latestNeedleIntExt, relaxed);
    const int wanted = p.powerOn.load(relaxed) * p.oversamplingLatency.load(relaxed);
    if (wanted != p.GetLatency()) p.SetLatency(wanted);
  }

private:
  void chunk(ChunkFrame& f)
  {
    const int n = f.n;
    if (n < 1) return;
    // Every copy of each sample, read right after that sample's probe call. While every sample
    // reads what the last processed sample read, the copies need no record. A read has no
    // effect, so the sample whose copies differ reads them once more to record them: that
    // second read is the one the sample uses.
    SampleCopies copies[kChunk];
    const SampleCopies last = state.lastCopies;
    bool steady = state.settled && last.power == 1;
    int read = 0;
    if (steady)
    {
      const CopiesDigest digest = digestOf(last);
      for (; read < n; ++read)
      {
        probe.beforeSample(f.start + read);
        if (!copiesReadAs(p, digest)) break;
      }
      if (read < n)
      {
        steady = false;
        for (int k = 0; k < read; ++k) copies[k] = last;
        copies[read++] = readSampleCopies(p);
      }
    }
    for (; read < n; ++read)
    {
      probe.beforeSample(f.start + read);
      copies[read] = readSampleCopies(p);
    }

    // The offset, flipped at every sample.
    double d = p.denormOffset;
    for (int i = 0; i < n; ++i)
    {
      f.xL[i] = f.in0[i] - d;
      f.xR[i] = f.in1[i] - d;
      d = -d;
      f.offsetAfterFlip[i] = d;
    }
    p.denormOffset = d;

    if (steady)
      SteadyChunk<Probe>(p, f, state.lastCopies, intParts, intExtParts).run();
    else
    {
      processChangingChunk<Probe>(p, f, copies, intParts, intExtParts);
      state.lastCopies = copies[n - 1];
    }
    state.settled = true;
  }

  VARNEL& p;
  Probe& probe;
  AudioPathState& state;
  StageParts intParts;
  StageParts intExtParts;
};
} // namespace block_detail

/** Runs one block of the audio callback on the plug-in with the given probe. */
template <class Probe>
inline void runAudioBlock(VARNEL& plug, double** inputs, double** outputs, int nFrames, Probe& probe)
{
  block_detail::AudioBlock<Probe>(plug, probe).run(inputs, outputs, nFrames);
}
} // namespace varnel
