#pragma once
// A left and a right OSAA fed a chunk of calls at once. Each output is the filter's fast sum of
// its window (the odd taps in rising order, then the centre), as OSAA::process forms it; the
// sums of different calls do not depend on each other, so several run side by side and the
// processor no longer waits on one sum's additions. Left and right go as pairs.
#include "OSAA.h"
#include "PairedLanes.h"

namespace varnel
{
namespace oversampler_detail
{
/** The values a call reads besides its own input: the 128 stored before it. */
inline constexpr int kWindow = osaa_detail::kTaps - 1;

/** The sums of OSAA::process leave out the zero-coefficient products; that is exact only while
    no stored value may poison them and the guard is not zero. */
inline bool sumsSkipZeroTaps(const OSAA& f) { return f.poisonCount == 0 && f.denormGuard != 0.0; }

/** Copies the 128 newest stored values of a filter into out, the oldest first. */
inline void newestStored(const OSAA& f, double* out)
{
  // The newest is history[newest], the one k calls older history[(newest + k) % 129].
  for (int k = 0; k < kWindow; ++k)
  {
    const int slot = f.newest + k;
    out[kWindow - 1 - k] = f.history[slot < osaa_detail::kTaps ? slot : slot - osaa_detail::kTaps];
  }
}

/** What OSAA::process leaves in the filter's ring after the calls that stored these values. */
inline void storeCalls(OSAA& f, const double* stored, int calls)
{
  int p = f.newest;
  for (int j = 0; j < calls; ++j)
  {
    p = p == 0 ? osaa_detail::kTaps - 1 : p - 1;
    f.history[p] = stored[j];
  }
  f.newest = p;
  if (f.coefs[64] != 0.5)
    for (int k = 0; k < 65; ++k) f.coefs[k] = osaa_detail::kCoefs[k];
}
} // namespace oversampler_detail

/** Feeds a left and a right filter `calls` inputs each (at most maxCalls) and gives the outputs
    of every call, or of every second one (from the first) when everyOther; the outputs and the
    filters' states are those of calling OSAA::process for each input in turn, to the last bit. */
template <class Lanes, int maxCalls>
inline void processCalls(OSAA& left, OSAA& right, const double* inL, const double* inR, int calls, bool everyOther,
                         double* outL, double* outR)
{
  using namespace oversampler_detail;
  using Pair = typename Lanes::Pair;
  const int step = everyOther ? 2 : 1;

  // window[t]: the stored values in call order, the 128 stored before these calls first; call j
  // stores window[128 + j] and its sum reads window[j + 1] to window[j + 128]. Each stored value
  // is the input plus the call's guard, whose sign flips at every call.
  const Pair guard = Lanes::make(left.denormGuard, right.denormGuard);
  const Pair flipped = Lanes::sub(Lanes::broadcast(0.0), guard);
  Pair window[kWindow + maxCalls];
  bool skipZeroTaps = sumsSkipZeroTaps(left) && sumsSkipZeroTaps(right);
  for (int j = 0; j < calls; ++j)
  {
    window[kWindow + j] = Lanes::add(Lanes::make(inL[j], inR[j]), j % 2 == 0 ? flipped : guard);
    skipZeroTaps = skipZeroTaps && Lanes::magnitudesAtMost(window[kWindow + j], osaa_detail::kLargestHarmless);
  }
  if (!skipZeroTaps)
  {
    // Every product in its order: the filter's own call.
    for (int j = 0; j < calls; ++j)
    {
      const double yl = left.process(inL[j]), yr = right.process(inR[j]);
      if (j % step == 0)
      {
        outL[j / step] = yl;
        outR[j / step] = yr;
      }
    }
    return;
  }
  {
    double oldL[kWindow], oldR[kWindow];
    newestStored(left, oldL);
    newestStored(right, oldR);
    for (int t = 0; t < kWindow; ++t) window[t] = Lanes::make(oldL[t], oldR[t]);
  }

  const Pair centre = Lanes::broadcast(osaa_detail::kCoefs[64]);
  auto emit = [&](int j, Pair acc) {
    const Pair y = Lanes::sub(Lanes::add(acc, Lanes::mul(window[64 + j], centre)), j % 2 == 0 ? flipped : guard);
    outL[j / step] = Lanes::left(y);
    outR[j / step] = Lanes::right(y);
  };
  // The calls of one parity read their odd taps from the window slots of the other parity.
  for (int parity = 0; parity < (everyOther ? 1 : 2); ++parity)
  {
    // Slots that all hold the same bits (the zero phases of an interpolation filter, which
    // store only their guard) make the same pair sums for every call of this parity: the
    // odd-tap part of the sum is then one value, formed once in the same order.
    bool uniform = true;
    const Pair first = window[1 - parity];
    for (int t = 1 - parity; t < kWindow + calls && uniform; t += 2) uniform = Lanes::sameBits(window[t], first);
    if (uniform)
    {
      Pair acc = Lanes::broadcast(0.0);
      for (int k = 1; k < 64; k += 2)
        acc = Lanes::add(acc, Lanes::mul(Lanes::add(first, first), Lanes::broadcast(osaa_detail::kCoefs[k])));
      for (int j = parity; j < calls; j += 2) emit(j, acc);
      continue;
    }
    // acc = 0 + the pairs (k and 128 - k calls back) of the odd taps k in rising order; four
    // calls at a time.
    int j = parity;
    for (; j + 6 < calls; j += 8)
    {
      Pair a0 = Lanes::broadcast(0.0), a1 = a0, a2 = a0, a3 = a0;
      for (int k = 1; k < 64; k += 2)
      {
        const Pair c = Lanes::broadcast(osaa_detail::kCoefs[k]);
        a0 = Lanes::add(a0, Lanes::mul(Lanes::add(window[kWindow + j - k], window[j + k]), c));
        a1 = Lanes::add(a1, Lanes::mul(Lanes::add(window[kWindow + j + 2 - k], window[j + 2 + k]), c));
        a2 = Lanes::add(a2, Lanes::mul(Lanes::add(window[kWindow + j + 4 - k], window[j + 4 + k]), c));
        a3 = Lanes::add(a3, Lanes::mul(Lanes::add(window[kWindow + j + 6 - k], window[j + 6 + k]), c));
      }
      emit(j, a0);
      emit(j + 2, a1);
      emit(j + 4, a2);
      emit(j + 6, a3);
    }
    for (; j < calls; j += 2)
    {
      Pair acc = Lanes::broadcast(0.0);
      for (int k = 1; k < 64; k += 2)
        acc = Lanes::add(acc, Lanes::mul(Lanes::add(window[kWindow + j - k], window[j + k]),
                                         Lanes::broadcast(osaa_detail::kCoefs[k])));
      emit(j, acc);
    }
  }

  // The filters' states after the calls: the ring, its newest slot, the guard's sign.
  {
    double storedL[maxCalls], storedR[maxCalls];
    for (int j = 0; j < calls; ++j)
    {
      storedL[j] = Lanes::left(window[kWindow + j]);
      storedR[j] = Lanes::right(window[kWindow + j]);
    }
    storeCalls(left, storedL, calls);
    storeCalls(right, storedR, calls);
  }
  if (calls % 2 != 0)
  {
    left.denormGuard = Lanes::left(flipped);
    right.denormGuard = Lanes::right(flipped);
  }
}
} // namespace varnel
