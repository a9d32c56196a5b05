#pragma once
// A left and a right Biquad section stepped as one pair.
#include "Biquad.h"
#include "PairedLanes.h"

namespace varnel
{
/** Biquad::process in each lane: the input rounded to a 32-bit float and widened,
    out = ff0 x in + state1, state1 = (ff1 x in + state2) - fb1 x out, state2 = ff2 x in - fb2 x out,
    and out rounded to 32 bits. The states are taken from the two sections and handed back by
    store(). */
template <class Lanes>
class BiquadPair
{
public:
  using Pair = typename Lanes::Pair;

  BiquadPair(Biquad& left, Biquad& right)
  : mLeft(left), mRight(right), ff0(Lanes::make(left.ff0, right.ff0)), ff1(Lanes::make(left.ff1, right.ff1)),
    ff2(Lanes::make(left.ff2, right.ff2)), fb1(Lanes::make(left.fb1, right.fb1)), fb2(Lanes::make(left.fb2, right.fb2)),
    s1(Lanes::make(left.state1, right.state1)), s2(Lanes::make(left.state2, right.state2))
  {
  }
  BiquadPair(const BiquadPair&) = delete;
  BiquadPair& operator=(const BiquadPair&) = delete;

  [[gnu::always_inline]] Pair process(Pair x)
  {
    const Pair in = Lanes::roundToFloat(x);
    const Pair out = Lanes::add(Lanes::mul(ff0, in), s1);
    s1 = Lanes::sub(Lanes::add(Lanes::mul(ff1, in), s2), Lanes::mul(fb1, out));
    s2 = Lanes::sub(Lanes::mul(ff2, in), Lanes::mul(fb2, out));
    return Lanes::roundToFloat(out);
  }

  /** A lane whose state is no longer finite restarts from zero. Used for the detector
      high-passes: a non-finite key (or one beyond the 32-bit range) would stay in such a state
      for good and silence that detector channel, and no reset clears these sections. The
      result of the step that met it is passed on as it is. */
  [[gnu::always_inline]] void restartNonFinite() { Lanes::zeroUnlessBothFinite(s1, s2); }

  /** True while both states of both sections are finite. A state that is not finite stays so
      at every later step (the coefficients and inputs being what they may be), so after steps
      without restarts, finite states tell that no restart would have done anything. */
  bool statesFinite() const { return Lanes::allFinite(s1, s2); }

  void store() const
  {
    mLeft.state1 = Lanes::left(s1);
    mRight.state1 = Lanes::right(s1);
    mLeft.state2 = Lanes::left(s2);
    mRight.state2 = Lanes::right(s2);
  }

private:
  Biquad& mLeft;
  Biquad& mRight;
  Pair ff0, ff1, ff2, fb1, fb2, s1, s2;
};
} // namespace varnel
