// The host description as a host's collection sees it: components, names,
// results, assertion reports and the exception path.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "AAX_Entry.h"
#include "AAX_Exception.h"
#include "Config.h"
#include "IPlugAAX.h"
#include "IPlugAAX_GUI.h"
#include "IPlugAAX_Describe.h"
#include "TestCollection.h"

namespace
{
using testaax::Collection;
using testaax::Component;
using testaax::RecordingHostServices;

// Matches a complete log entry, argument included, such as "AddName VRL1".
bool Contains(const std::vector<std::string>& log, const std::string& entry)
{
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Matches the operation alone, whatever its argument. An entry without a space is compared whole,
// because find then returns npos and substr keeps the full text.
bool ContainsOp(const std::vector<std::string>& log, const std::string& op)
{
  return std::any_of(log.begin(), log.end(), [&](const std::string& e) { return e.substr(0, e.find(' ')) == op; });
}

AAX_CPropertyValue Code(const char (&text)[5]) { return static_cast<AAX_CPropertyValue>(AAX_FourCC(text)); }

// The collection logs the version in decimal, so the hexadecimal 0x00010100 has to be compared as
// "65792".
const std::string kPackageVersion = std::to_string(0x00010100);

TEST(HostDescription, RegistersTheEffectWithEveryStepInOrder)
{
  RecordingHostServices services;
  Collection collection;
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  EXPECT_TRUE(services.reports.empty());

  // The order matters as well as the content: names and category come before the components, both
  // components before the creation procedures, and the effect is registered only once its
  // descriptor is complete. Calls made on components and property maps are filtered out of this
  // log.
  const std::vector<std::string> expected = {
    "NewDescriptor",       "AddName VARNEL",         "AddPackageName VARNEL",
    "AddName VRL1",        "AddPackageName VRL1",    "AddCategory 2",
    "NewComponentDescriptor", "AddComponent",        "NewComponentDescriptor",
    "AddComponent",        "AddProcPtr 0",           "AddProcPtr 1",
    std::string("AddEffect ") + BUNDLE_ID, "SetManufacturerName Tarnwick", "SetPackageVersion " + kPackageVersion};
  EXPECT_EQ(collection.TopLevelLog(), expected);

  ASSERT_EQ(collection.descriptors.size(), 1u);
  const testaax::Descriptor& descriptor = *collection.descriptors[0];
  EXPECT_EQ(descriptor.names, (std::vector<std::string>{"VARNEL", "VRL1"}));
  EXPECT_EQ(collection.packageNames, (std::vector<std::string>{"VARNEL", "VRL1"}));
  EXPECT_EQ(descriptor.categories, (std::vector<uint32_t>{2}));
  ASSERT_EQ(collection.effects.size(), 1u);
  EXPECT_EQ(collection.effects[0].first, BUNDLE_ID);
  // The effect must be registered with the very descriptor that was filled, not merely with an
  // equal one.
  EXPECT_EQ(collection.effects[0].second, &descriptor);
  EXPECT_EQ(collection.manufacturerName, "Tarnwick");
  EXPECT_EQ(collection.packageVersion, 0x00010100u);

  ASSERT_EQ(descriptor.procs.size(), 2u);
  EXPECT_EQ(descriptor.procs[0].first, AAX_eProcPtrID_Create_EffectParameters);
  // Procedures are stored with their type erased, so the expected function gets the same cast
  // before the addresses are compared.
  EXPECT_EQ(descriptor.procs[0].second, reinterpret_cast<AAX_CProcPtr>(&iplug::IPlugAAX::Create));
  EXPECT_EQ(descriptor.procs[1].first, AAX_eProcPtrID_Create_EffectGUI);
  EXPECT_EQ(descriptor.procs[1].second, reinterpret_cast<AAX_CProcPtr>(&iplug::AAX_CEffectGUI_IPLUG::Create));
}

TEST(HostDescription, DescribesMonoThenStereoWithSideChain)
{
  RecordingHostServices services;
  Collection collection;
  ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  const testaax::Descriptor& descriptor = *collection.descriptors[0];
  ASSERT_EQ(descriptor.components.size(), 2u);

  // Holds what differs between the two components; the remaining properties are written once in
  // the loop below.
  struct Expected
  {
    const char* name;
    AAX_CPropertyValue nativeID;
    AAX_CPropertyValue audioSuiteID;
    AAX_EStemFormat format;
  };
  const Expected expected[] = {{"mono", Code("IEF1"), Code("IEA1"), AAX_eStemFormat_Mono},
                               {"stereo", Code("IEF2"), Code("IEA2"), AAX_eStemFormat_Stereo}};
  using Info = iplug::AAX_SIPlugRenderInfo;
  for (size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(expected[i].name);
    const Component& component = *descriptor.components[i];
    const AAX_CPropertyValue format = static_cast<AAX_CPropertyValue>(expected[i].format);
    // The same format is expected under both 51 and 52, so input and output have equal width.
    // Since the whole map is compared, a property added to the description must be added here too.
    const std::map<int, AAX_CPropertyValue> properties = {
      {11, Code("Tnwk")}, {12, Code("VRL1")}, {13, expected[i].nativeID}, {14, expected[i].audioSuiteID}, {51, format}, {52, format}, {56, 0}, {60, 1}, {116, 1}, {300, 1}, {306, 1}};
    ASSERT_NE(component.processProperties, nullptr);
    EXPECT_EQ(component.processProperties->properties, properties);

    // A successful call appends its field index, so a one-element vector also proves that the
    // operation was made exactly once for this component.
    const std::map<std::string, std::vector<AAX_CFieldIndex>> fields = {
      {"AddAudioIn", {AAX_FIELD_INDEX(Info, mAudioInputs)}},
      {"AddAudioOut", {AAX_FIELD_INDEX(Info, mAudioOutputs)}},
      {"AddAudioBufferLength", {AAX_FIELD_INDEX(Info, mNumSamples)}},
      {"AddSideChainIn", {AAX_FIELD_INDEX(Info, mSideChainP)}},
      {"AddMIDINode", {AAX_FIELD_INDEX(Info, mTransportNode)}},
      {"AddPrivateData", {AAX_FIELD_INDEX(Info, mPrivateData)}}};
    EXPECT_EQ(component.fields, fields);
    // The only node is the transport: no MIDI in or out.
    ASSERT_EQ(component.midiNodes.size(), 1u);
    EXPECT_EQ(component.midiNodes[0].type, AAX_eMIDINodeType_Transport);
    EXPECT_EQ(component.midiNodes[0].name, "Transport");
    EXPECT_TRUE(component.auxStems.empty());
    EXPECT_EQ(component.numberOfMeters, 0u);

    // The render callback and the context size belong together: the size must be that of the
    // structure whose field indices were declared above.
    EXPECT_EQ(component.processProc, &iplug::AAX_CIPlugParameters::StaticRenderAudio);
    EXPECT_EQ(component.contextSize, sizeof(Info));
  }
}

TEST(HostDescription, NoDescriptorEndsAtOnce)
{
  RecordingHostServices services;
  Collection collection;
  collection.faults.noDescriptor = true;
  EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_NULL_OBJECT);
  // Without a descriptor there is nothing to describe, and here even the manufacturer name and
  // package version are not set, unlike after a failing step.
  EXPECT_EQ(collection.log, (std::vector<std::string>{"NewDescriptor"}));
  EXPECT_TRUE(services.reports.empty());
}

// One row for failures that are collected as result codes while the description goes on. Failures
// that end it by an exception have their own table further down.
struct StepFailure
{
  const char* name;
  // For example, {"AddName", code, 2} lets "VARNEL" through and fails "VRL1", the second name
  // added.
  std::vector<std::tuple<const char*, AAX_Result, int>> faults; // operation, code, n-th call (0: every)
  AAX_Result result;
  // Source lines of the expected assertion reports, in order. Moving those assertions within their
  // source file changes the numbers, and this table has to follow.
  std::vector<int32_t> reportLines;
};

class HostDescriptionStepFailure : public testing::TestWithParam<StepFailure>
{
};

TEST_P(HostDescriptionStepFailure, CombinesReportsAndStillSetsMakerAndVersion)
{
  const StepFailure& param = GetParam();
  RecordingHostServices services;
  Collection collection;
  // Faults must be planned before the description runs, because a call consults the plan at the
  // moment it is made.
  for (const auto& [op, code, nth] : param.faults) collection.faults.Fail(op, code, nth);

  EXPECT_EQ(GetEffectDescriptions(&collection), param.result);
  // Checks the table itself: a row expecting success would not belong in this test.
  EXPECT_NE(param.result, AAX_SUCCESS);
  EXPECT_EQ(services.Lines(), param.reportLines);
  for (const testaax::AssertReport& report : services.reports)
  {
    EXPECT_NE(report.file.find("IPlugAAX_Describe"), std::string::npos) << report.file;
    EXPECT_EQ(report.note, "err == AAX_SUCCESS");
    EXPECT_EQ(report.flags, 1);
  }
  // Holds for both kinds of row: either registration was not attempted, or it was attempted and
  // failed, and the collection records an effect only on success.
  EXPECT_TRUE(collection.effects.empty());

  // Both names are tried whatever fails, and the closing settings always come last.
  const std::vector<std::string> top = collection.TopLevelLog();
  // The log entry is written before the fault is applied, so a name whose call failed is still
  // found here.
  EXPECT_TRUE(Contains(top, "AddName VARNEL"));
  EXPECT_TRUE(Contains(top, "AddName VRL1"));
  ASSERT_GE(top.size(), 2u);
  EXPECT_EQ(top[top.size() - 2], "SetManufacturerName Tarnwick");
  EXPECT_EQ(top[top.size() - 1], "SetPackageVersion " + kPackageVersion);
}

INSTANTIATE_TEST_SUITE_P(
  Steps, HostDescriptionStepFailure,
  testing::Values(
    StepFailure{"Category", {{"AddCategory", AAX_ERROR_INVALID_ARGUMENT, 0}}, AAX_ERROR_INVALID_ARGUMENT, {198, 198, 251}},
    StepFailure{"FirstName", {{"AddName", AAX_ERROR_INVALID_STRING_CONVERSION, 1}}, AAX_ERROR_INVALID_STRING_CONVERSION, {198, 198, 251}},
    StepFailure{"NameAndCategory",
                {{"AddName", AAX_ERROR_INVALID_STRING_CONVERSION, 2}, {"AddCategory", AAX_ERROR_INVALID_ARGUMENT, 0}},
                AAX_ERROR_INVALID_STRING_CONVERSION | AAX_ERROR_INVALID_ARGUMENT,
                {198, 198, 251}},
    StepFailure{"GUIProcedure", {{"AddProcPtr", AAX_ERROR_NULL_OBJECT, 2}}, AAX_ERROR_NULL_OBJECT, {251}},
    StepFailure{"Registration", {{"AddEffect", AAX_ERROR_INVALID_ARGUMENT, 0}}, AAX_ERROR_INVALID_ARGUMENT, {251}}),
  [](const testing::TestParamInfo<StepFailure>& info) { return info.param.name; });

TEST(HostDescription, FailedRegistrationIsTriedOnlyWhenEveryStepSucceeded)
{
  RecordingHostServices services;
  Collection collection;
  collection.faults.Fail("AddCategory", AAX_ERROR_INVALID_ARGUMENT);
  // The result is left unchecked because the table above covers it; only the attempt to register
  // is of interest here.
  GetEffectDescriptions(&collection);
  EXPECT_FALSE(ContainsOp(collection.log, "AddEffect"));

  Collection registering;
  registering.faults.Fail("AddEffect", AAX_ERROR_INVALID_ARGUMENT);
  GetEffectDescriptions(&registering);
  // The failed call still appears in the log, which separates "tried and failed" from "not tried"
  // above.
  EXPECT_TRUE(ContainsOp(registering.log, "AddEffect"));
}

// One row for failures inside the description of a component, which leave by an exception instead
// of a collected code.
struct DescribeFailure
{
  const char* name;
  const char* op; // failing operation, or empty for a missing object
  int nth;
  AAX_Result code;
  // Components successfully added before the failure: 0 when the mono component fails, 1 when the
  // stereo one does.
  size_t componentsAdded;
  void (*setup)(testaax::FaultPlan&);
};

class HostDescriptionDescribeFailure : public testing::TestWithParam<DescribeFailure>
{
};

TEST_P(HostDescriptionDescribeFailure, EndsTheDescriptionByItsException)
{
  const DescribeFailure& param = GetParam();
  RecordingHostServices services;
  Collection collection;
  // An empty operation name means that no call is planned to fail; such rows use the setup
  // function to withhold an object instead.
  if (*param.op) collection.faults.Fail(param.op, param.code, param.nth);
  if (param.setup) param.setup(collection.faults);

  try
  {
    GetEffectDescriptions(&collection);
    // Fails the test when the description returns normally, since the catch block would then be
    // skipped.
    ADD_FAILURE() << "no exception";
  }
  catch (const AAX::Exception::ResultError& error)
  {
    EXPECT_EQ(error.Result(), param.code);
  }
  // Nothing after the failing step runs: no report, procedure, registration or closing setting.
  EXPECT_TRUE(services.reports.empty());
  for (const char* op : {"AddProcPtr", "AddEffect", "SetManufacturerName", "SetPackageVersion"})
    EXPECT_FALSE(ContainsOp(collection.log, op)) << op;
  // Work done before the exception is kept: a mono component that was already added stays on the
  // descriptor.
  EXPECT_EQ(collection.descriptors[0]->components.size(), param.componentsAdded);

  // The registration entry turns the exception into its result.
  Collection second;
  // The second run needs a fresh collection because the plan counts calls for its whole life. On
  // the first one, a fault set for call 1 would already be used up.
  if (*param.op) second.faults.Fail(param.op, param.code, param.nth);
  if (param.setup) param.setup(second.faults);
  // Same fault, different entry: the code carried by the exception above must come back here as a
  // plain return value.
  EXPECT_EQ(AAXRegisterPlugin(&second), param.code);
  EXPECT_TRUE(second.effects.empty());
}

// The call number selects the component. AddAudioIn is made once per component, so call 2 belongs
// to the stereo one and leaves one component added, while the third AddProperty still falls within
// the mono one.
INSTANTIATE_TEST_SUITE_P(
  Steps, HostDescriptionDescribeFailure,
  testing::Values(
    DescribeFailure{"SideChain", "AddSideChainIn", 1, AAX_ERROR_INVALID_ARGUMENT, 0, nullptr},
    DescribeFailure{"Transport", "AddMIDINode", 1, AAX_ERROR_UNIMPLEMENTED, 0, nullptr},
    DescribeFailure{"Property", "AddProperty", 3, AAX_ERROR_INVALID_ARGUMENT, 0, nullptr},
    DescribeFailure{"ProcessProc", "AddProcessProc", 1, AAX_ERROR_NULL_OBJECT, 0, nullptr},
    DescribeFailure{"SecondComponent", "AddComponent", 2, AAX_ERROR_INVALID_ARGUMENT, 1, nullptr},
    DescribeFailure{"SecondAudioIn", "AddAudioIn", 2, AAX_ERROR_INVALID_ARGUMENT, 1, nullptr},
    DescribeFailure{"NoComponent", "", 0, AAX_ERROR_NULL_OBJECT, 0, [](testaax::FaultPlan& f) { f.noComponent = true; }},
    DescribeFailure{"NoPropertyMap", "", 0, AAX_ERROR_NULL_OBJECT, 0, [](testaax::FaultPlan& f) { f.noPropertyMap = true; }}),
  [](const testing::TestParamInfo<DescribeFailure>& info) { return info.param.name; });

TEST(RegistrationEntry, RefusesANullCollection) { EXPECT_EQ(AAXRegisterPlugin(nullptr), AAX_ERROR_NULL_OBJECT); }
} // namespace
