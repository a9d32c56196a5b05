// The framework's describe step on its own: what a setup record becomes, and
// records outside the step's limits.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "AAX_Exception.h"
#include "IPlugAAX_Describe.h"
#include "TestCollection.h"

namespace
{
using iplug::AAX_SIPlugSetupInfo;
using testaax::Collection;
using testaax::RecordingHostServices;

// The parameter type accepts only a literal of four characters plus its terminator, so a code of
// the wrong length does not compile.
AAX_CPropertyValue Code(const char (&text)[5]) { return static_cast<AAX_CPropertyValue>(AAX_FourCC(text)); }

TEST(DescribeStep, DefaultRecordDescribesAPlainComponent)
{
  RecordingHostServices services;
  Collection collection;
  AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
  // The value-initialised record stands for a plug-in that sets nothing, so the expectations below
  // are the defaults of the describe step.
  EXPECT_EQ(iplug::AAX_CIPlugParameters::StaticDescribe(descriptor, AAX_SIPlugSetupInfo{}), AAX_SUCCESS);

  const testaax::Descriptor& recorded = *collection.descriptors[0];
  ASSERT_EQ(recorded.components.size(), 1u);
  const testaax::Component& component = *recorded.components[0];
  // "none" identifiers, mono stems, bypassable; no AudioSuite, side-chain or transport property.
  const std::map<int, AAX_CPropertyValue> properties = {{11, Code("none")}, {12, Code("none")}, {13, Code("none")},
                                                        {51, 1}, {52, 1}, {56, 0}, {60, 1}, {300, 1}};
  // Comparing whole maps catches an unexpected extra property as well as a missing or wrong one.
  EXPECT_EQ(component.processProperties->properties, properties);
  EXPECT_EQ(component.fields.count("AddSideChainIn"), 0u);
  EXPECT_TRUE(component.midiNodes.empty());
  EXPECT_TRUE(component.auxStems.empty());
  EXPECT_TRUE(services.reports.empty());
}

// One row of the limits table. The change is applied to a default record, so a row differs from
// the defaults only in what it tests.
struct Limit
{
  const char* name;
  std::function<void(AAX_SIPlugSetupInfo&)> change;
  bool accepted;
  // May be empty, as in the refused rows, and is called only when set.
  std::function<void(const testaax::Component&)> check;
};

class DescribeStepLimits : public testing::TestWithParam<Limit>
{
};

TEST_P(DescribeStepLimits, AcceptsUpToTheLimitAndRefusesBeyond)
{
  const Limit& param = GetParam();
  RecordingHostServices services;
  Collection collection;
  AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
  AAX_SIPlugSetupInfo setup;
  param.change(setup);

  // Accepted and refused rows share this body: the accepted branch returns early, and what follows
  // the branch is for refusals only.
  if (param.accepted)
  {
    EXPECT_EQ(iplug::AAX_CIPlugParameters::StaticDescribe(descriptor, setup), AAX_SUCCESS);
    EXPECT_TRUE(services.reports.empty());
    ASSERT_EQ(collection.descriptors[0]->components.size(), 1u);
    if (param.check) param.check(*collection.descriptors[0]->components[0]);
    return;
  }
  try
  {
    iplug::AAX_CIPlugParameters::StaticDescribe(descriptor, setup);
    // Reached only when the call returns normally. Without this line a record that was wrongly
    // accepted would get past the catch block unnoticed.
    ADD_FAILURE() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), AAX_ERROR_INVALID_ARGUMENT);
  }
  // Reported, and refused before anything was described.
  ASSERT_EQ(services.reports.size(), 1u);
  EXPECT_NE(services.reports[0].file.find("IPlugAAX_Describe"), std::string::npos);
  // The single entry comes from this test's own NewDescriptor call. A component descriptor created
  // before the refusal would add a second entry.
  EXPECT_EQ(collection.log, (std::vector<std::string>{"NewDescriptor"}));
}

// A namespace-scope constant can be used in the lambdas below without a capture, and its text
// outlives the setup records that point to it.
const char* const kStemName = "Aux";

// The accepted rows sit on the last allowed value and the refused rows one step past it: 15
// against 16 MIDI inputs, 32 against 33 stems. The hybrid formats must be given as a pair, and a
// meter count needs identifiers with it.
INSTANTIATE_TEST_SUITE_P(
  Records, DescribeStepLimits,
  testing::Values(
    Limit{"FifteenMIDIInputs", [](AAX_SIPlugSetupInfo& s) { s.mNumAdditionalInputMIDINodes = 15; }, true,
          [](const testaax::Component& c) {
            ASSERT_EQ(c.midiNodes.size(), 15u);
            // Additional MIDI inputs take consecutive field indices from the start of the array
            // member, so the fifteenth node, at position 14, is expected at the base index plus
            // 14.
            EXPECT_EQ(c.midiNodes[14].field, AAX_FIELD_INDEX(iplug::AAX_SIPlugRenderInfo, mAdditionalInputMIDINodes) + 14);
            EXPECT_EQ(c.midiNodes[14].name, "InputMIDI");
          }},
    Limit{"SixteenMIDIInputs", [](AAX_SIPlugSetupInfo& s) { s.mNumAdditionalInputMIDINodes = 16; }, false, nullptr},
    Limit{"NegativeMIDIInputs", [](AAX_SIPlugSetupInfo& s) { s.mNumAdditionalInputMIDINodes = -1; }, false, nullptr},
    Limit{"ThirtyTwoAuxStems",
          [](AAX_SIPlugSetupInfo& s) {
            s.mNumAuxOutputStems = 32;
            // The loop variable is a reference to the pointer, so the assignment changes the array
            // in the record. A plain copy would leave the names as they were.
            for (const char*& name : s.mAuxOutputStemNames) name = kStemName;
            // Only the last stem is made stereo. The check then finds mono at position 0 and
            // stereo at 31, which shows that formats are read per stem up to the end of the array.
            s.mAuxOutputStemFormats[31] = AAX_eStemFormat_Stereo;
          },
          true,
          [](const testaax::Component& c) {
            ASSERT_EQ(c.auxStems.size(), 32u);
            EXPECT_EQ(c.auxStems[0].first, AAX_eStemFormat_Mono);
            EXPECT_EQ(c.auxStems[31].first, AAX_eStemFormat_Stereo);
          }},
    Limit{"ThirtyThreeAuxStems", [](AAX_SIPlugSetupInfo& s) { s.mNumAuxOutputStems = 33; }, false, nullptr},
    Limit{"BothHybridStems",
          [](AAX_SIPlugSetupInfo& s) {
            s.mHybridInputStemFormat = AAX_eStemFormat_Stereo;
            s.mHybridOutputStemFormat = AAX_eStemFormat_Stereo;
          },
          true,
          [](const testaax::Component& c) {
            EXPECT_EQ(c.processProperties->properties.at(AAX_eProperty_HybridInputStemFormat),
                      static_cast<AAX_CPropertyValue>(AAX_eStemFormat_Stereo));
          }},
    Limit{"OneHybridStem", [](AAX_SIPlugSetupInfo& s) { s.mHybridOutputStemFormat = AAX_eStemFormat_Mono; }, false, nullptr},
    Limit{"MetersWithoutIdentifiers", [](AAX_SIPlugSetupInfo& s) { s.mNumMeters = 2; }, false, nullptr}),
  [](const testing::TestParamInfo<Limit>& info) { return info.param.name; });
} // namespace
