// The host's lowest sample rate is the plug-in's: at it, every one of the ten
// filter sections is tuned below half the rate whatever the settings, and one
// hertz lower one of them is not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AAX_IController.h"
#include "SampleRates.h"
#include "VARNEL.h"

namespace
{
/** The host side of the initialisation: a stereo instance at a rate. */
struct StereoAt final : AAX_IController
{
  explicit StereoAt(double rate) : rate(rate) {}
  AAX_Result GetSampleRate(AAX_CSampleRate* r) const override { return *r = rate, AAX_SUCCESS; }
  AAX_Result GetInputStemFormat(AAX_EStemFormat* f) const override { return *f = AAX_eStemFormat_Stereo, AAX_SUCCESS; }
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* f) const override { return *f = AAX_eStemFormat_Stereo, AAX_SUCCESS; }
  AAX_Result GetSideChainConnected(AAX_CBoolean* c) const override { return *c = 0, AAX_SUCCESS; }
  AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }
  AAX_Result GetSignalLatency(int32_t* n) const override { return *n = 0, AAX_SUCCESS; }
  double rate;
};

/** The ten sections' tuning (Fc, a fraction of the sample rate) after a block at rate with both HPFs at hpf. */
std::vector<double> TunedFrequencies(double rate, double hpf)
{
  std::unique_ptr<VARNEL> plug(static_cast<VARNEL*>(iplug::MakePlug(iplug::InstanceInfo())));
  StereoAt host(rate);
  EXPECT_EQ(plug->Initialize(&host, nullptr), AAX_SUCCESS);
  EXPECT_EQ(plug->GetSampleRate(), rate);
  for (int slot : {kHPFInt, kHPFIntExt})
  {
    plug->GetParam(slot)->Set(hpf);
    plug->OnParamChange(slot);
  }
  double in[4][1] = {}, out[2][1] = {};
  double* inputs[4] = {in[0], in[1], in[2], in[3]};
  double* outputs[2] = {out[0], out[1]};
  plug->ProcessBlock(inputs, outputs, 1);
  std::vector<double> tuned;
  for (const Biquad* pair : {plug->dcBlocker, plug->detectorBandpassInt, plug->detectorBandpassIntExt,
                             plug->detectorHighpassInt, plug->detectorHighpassIntExt})
    for (int c = 0; c < 2; ++c) tuned.push_back(pair[c].Fc);
  plug->Uninitialize();
  return tuned;
}

/** The HPF settings' whole range, ends included. */
std::vector<double> HpfSettings()
{
  std::unique_ptr<VARNEL> plug(static_cast<VARNEL*>(iplug::MakePlug(iplug::InstanceInfo())));
  const iplug::IParam& hpf = *plug->GetParam(kHPFInt);
  EXPECT_EQ(hpf.GetMin(), plug->GetParam(kHPFIntExt)->GetMin());
  EXPECT_EQ(hpf.GetMax(), plug->GetParam(kHPFIntExt)->GetMax());
  std::vector<double> values;
  for (int i = 0; i <= 8; ++i) values.push_back(hpf.GetMin() + (hpf.GetMax() - hpf.GetMin()) * i / 8.0);
  return values;
}
} // namespace

TEST(SupportedRate, TheLowestRateIsTheLowestAtWhichEveryFilterIsTunedBelowHalfTheRate)
{
  const int lowest = cli::kLowestSampleRate;
  for (double hpf : HpfSettings())
  {
    const std::vector<double> tuned = TunedFrequencies(lowest, hpf);
    ASSERT_EQ(tuned.size(), 10u);
    for (size_t i = 0; i < tuned.size(); ++i) EXPECT_LT(tuned[i], 0.5) << "section " << i << " at HPF " << hpf << " Hz";
  }
  bool someAtOrAboveHalf = false;
  for (double fc : TunedFrequencies(lowest - 1, HpfSettings().back())) someAtOrAboveHalf = someAtOrAboveHalf || fc >= 0.5;
  EXPECT_TRUE(someAtOrAboveHalf) << lowest - 1 << " Hz would still do: the limit is not the lowest rate";
}
