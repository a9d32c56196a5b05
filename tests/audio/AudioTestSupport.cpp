/*
 * Drives plug-in instances for the audio tests and reports where two of them diverge. Parameter
 * changes go through the host instance by name or straight to a slot, and blocks run with a
 * callback before each sample. Test signals come from a caller-owned generator or a sine formula.
 * The comparison walks two instances in a fixed order through overloaded checks that share one
 * result, so the returned text names the first mismatch and stays empty when there is none.
 */
#include "AudioTestSupport.h"

#include "AudioBlock.h"
#include "LibraryMath.h"

#include <cstring>
#include <sstream>

namespace audiotest
{
Rig::Rig(host::Layout layout, double sampleRate, bool sideChain) { instance.Initialize(layout, sampleRate, sideChain); }

void Rig::Set(const std::string& name, double value) { instance.SetValue(name, value); }

void SetSlot(VARNEL& plug, int slot, double value)
{
  // The handler receives only the slot number, so the new value has to be in the parameter before
  // it runs.
  plug.GetParam(slot)->Set(value);
  plug.OnParamChange(slot);
}

namespace
{
// Adapts a SampleHook to the probe argument of runAudioBlock and inherits the rest from
// LibraryMath. It holds the hook by reference, so it must not outlive the caller's hook.
struct HookProbe : varnel::LibraryMath
{
  const SampleHook& hook;
  void beforeSample(int frame) const { hook(frame); }
};
} // namespace

void ProcessWithHook(VARNEL& plug, double** inputs, double** outputs, int nFrames, const SampleHook& hook)
{
  // The empty braces initialise the LibraryMath base; the second entry binds the reference.
  HookProbe probe{{}, hook};
  varnel::runAudioBlock(plug, inputs, outputs, nFrames, probe);
}

void Buffers::Resize(int nFrames)
{
  frames = nFrames;
  // 64 frames give 65 elements; 0 or -3 give 1, while frames keeps the number passed in.
  const size_t n = static_cast<size_t>(nFrames > 0 ? nFrames : 0) + 1; // never empty, so data() is valid
  for (int c = 0; c < 4; ++c)
  {
    // assign zeroes earlier contents and may move the storage, so the pointer is taken afterwards
    // and pointers saved before a Resize may dangle.
    in[c].assign(n, 0.0);
    inPtr[c] = in[c].data();
  }
  for (int c = 0; c < 2; ++c)
  {
    out[c].assign(n, 0.0);
    outPtr[c] = out[c].data();
  }
}

// Advances the caller's generator, so consecutive calls give different noise and a repeatable run
// needs the same seed and call order. n must not be negative, because the cast would turn it into
// a huge size.
std::vector<double> Noise(std::mt19937_64& rng, int n, double amplitude)
{
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& s : v) s = dist(rng);
  return v;
}

std::vector<double> Sine(int n, double frequency, double sampleRate, double amplitude, double phase)
{
  std::vector<double> v(static_cast<size_t>(n));
  // The phase comes from the index rather than a running sum, so rounding doesn't build up over
  // long signals. At 12000 Hz, rate 48000 and phase 0, sample 1 is a quarter turn and equals the
  // amplitude.
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = amplitude * std::sin(6.283185307179586 * frequency * i / sampleRate + phase);
  return v;
}

namespace
{
// Keeps the first difference only: once found is set, later checks return without writing.
struct Differ
{
  std::ostringstream what;
  bool found = false;
  void Check(const char* name, double a, double b)
  {
    // Bits decide, so 0.0 against -0.0 is a difference although == calls them equal, while two
    // NaNs match.
    if (found || SameBits(a, b)) return;
    found = true;
    // 17 significant digits keep doubles that differ in the last bit distinct in the message.
    what.precision(17);
    what << name << ": " << a << " vs " << b;
  }
  // Coefficients come before states, so a wrong coefficient is named rather than the state drift
  // it causes. Names read like "dcBlocker[0].ff0".
  void Check(const char* name, const Biquad& a, const Biquad& b)
  {
    const std::string n(name);
    Check((n + ".ff0").c_str(), a.ff0, b.ff0);
    Check((n + ".ff1").c_str(), a.ff1, b.ff1);
    Check((n + ".ff2").c_str(), a.ff2, b.ff2);
    Check((n + ".fb1").c_str(), a.fb1, b.fb1);
    Check((n + ".fb2").c_str(), a.fb2, b.fb2);
    Check((n + ".state1").c_str(), a.state1, b.state1);
    Check((n + ".state2").c_str(), a.state2, b.state2);
  }
  void Check(const char* name, const compressor& a, const compressor& b)
  {
    const std::string n(name);
    Check((n + ".attackCoef").c_str(), a.attackCoef, b.attackCoef);
    Check((n + ".releaseCoef").c_str(), a.releaseCoef, b.releaseCoef);
    Check((n + ".envelope").c_str(), a.envelope, b.envelope);
    Check((n + ".sampleRate").c_str(), a.sampleRate, b.sampleRate);
    Check((n + ".gainReductionDb").c_str(), a.gainReductionDb, b.gainReductionDb);
    Check((n + ".kneeFactor").c_str(), a.kneeFactor, b.kneeFactor);
    Check((n + ".ratio").c_str(), a.ratio, b.ratio);
    Check((n + ".thresholdDb").c_str(), a.thresholdDb, b.thresholdDb);
    Check((n + ".kneeWidthDb").c_str(), a.kneeWidthDb, b.kneeWidthDb);
    Check((n + ".kneeStartDb").c_str(), a.kneeStartDb, b.kneeStartDb);
    Check((n + ".kneeEndDb").c_str(), a.kneeEndDb, b.kneeEndDb);
    Check((n + ".slope").c_str(), a.slope, b.slope);
  }
  void Check(const char* name, const RangeMap& a, const RangeMap& b)
  {
    const std::string n(name);
    Check((n + ".inValue").c_str(), a.inValue.load(), b.inValue.load());
    Check((n + ".outMin").c_str(), a.outMin.load(), b.outMin.load());
    Check((n + ".outMax").c_str(), a.outMax.load(), b.outMax.load());
    Check((n + ".outValue").c_str(), a.outValue.load(), b.outValue.load());
  }
  void Check(const char* name, const OSAA& a, const OSAA& b)
  {
    // Fed the same calls, two filters hold the same ring; compare what they would return next.
    OSAA ca = a, cb = b;
    const std::string n(name);
    Check((n + ".denormGuard").c_str(), a.denormGuard, b.denormGuard);
    // process changes the filter, hence the copies: the compared instances stay untouched. Zero
    // input brings out what each ring still holds, and the loop ends at the first mismatch.
    for (int k = 0; k < 129 && !found; ++k) Check((n + ".output").c_str(), ca.process(0.0), cb.process(0.0));
  }
};
} // namespace

std::string CompareAudioState(const VARNEL& a, const VARNEL& b)
{
  Differ d;
  d.Check("denormOffset", a.denormOffset, b.denormOffset);
  d.Check("compressorInt", a.compressorInt, b.compressorInt);
  d.Check("compressorIntExt", a.compressorIntExt, b.compressorIntExt);
  d.Check("kneeMapInt", a.kneeMapInt, b.kneeMapInt);
  d.Check("kneeMapIntExt", a.kneeMapIntExt, b.kneeMapIntExt);
  d.Check("vuMeterInt", a.vuMeterInt.level, b.vuMeterInt.level);
  d.Check("vuMeterIntExt", a.vuMeterIntExt.level, b.vuMeterIntExt.level);
  d.Check("meterValueInt", a.meterValueInt.load(), b.meterValueInt.load());
  d.Check("meterValueIntExt", a.meterValueIntExt.load(), b.meterValueIntExt.load());
  d.Check("latestNeedleInt", a.audioPath.latestNeedleInt, b.audioPath.latestNeedleInt);
  d.Check("latestNeedleIntExt", a.audioPath.latestNeedleIntExt, b.audioPath.latestNeedleIntExt);
  for (int c = 0; c < 2; ++c)
  {
    d.Check(c ? "dcBlocker[1]" : "dcBlocker[0]", a.dcBlocker[c], b.dcBlocker[c]);
    d.Check(c ? "detectorBandpassInt[1]" : "detectorBandpassInt[0]", a.detectorBandpassInt[c], b.detectorBandpassInt[c]);
    d.Check(c ? "detectorBandpassIntExt[1]" : "detectorBandpassIntExt[0]", a.detectorBandpassIntExt[c], b.detectorBandpassIntExt[c]);
    d.Check(c ? "detectorHighpassInt[1]" : "detectorHighpassInt[0]", a.detectorHighpassInt[c], b.detectorHighpassInt[c]);
    d.Check(c ? "detectorHighpassIntExt[1]" : "detectorHighpassIntExt[0]", a.detectorHighpassIntExt[c], b.detectorHighpassIntExt[c]);
    d.Check(c ? "upsampler[1]" : "upsampler[0]", a.oversampler[c].upsampler, b.oversampler[c].upsampler);
    d.Check(c ? "downsampler[1]" : "downsampler[0]", a.oversampler[c].downsampler, b.oversampler[c].downsampler);
  }
  // Checked last and only without an earlier difference, since this return would otherwise replace
  // the message already stored in d.
  if (!d.found && a.GetLatency() != b.GetLatency()) return "latency " + std::to_string(a.GetLatency()) + " vs " + std::to_string(b.GetLatency());
  return d.what.str();
}
} // namespace audiotest
