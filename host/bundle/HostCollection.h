#pragma once
// The host's collection: it records everything a bundle's registration tells
// it (effects, their names, categories, creation procedures and processing
// components with their context fields and properties; the package's names,
// maker and version) and checks each call as a host would.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IPropertyMap.h"

namespace host
{
class HostPropertyMap final : public AAX_IPropertyMap
{
public:
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;

  std::optional<AAX_CPropertyValue> Get(AAX_EProperty property) const;
  /** Every property with its value, in the order of first setting. */
  const std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>>& All() const { return mProperties; }

private:
  std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> mProperties;
};

struct MIDINodeField
{
  AAX_CFieldIndex field;
  AAX_EMIDINodeType type;
  std::string name;
  uint32_t mask;
};

struct AuxOutputStemField
{
  AAX_CFieldIndex field;
  AAX_EStemFormat stemFormat;
  std::string name;
};

class HostComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
  static constexpr AAX_CFieldIndex kNoField = -1;
  /** Context fields beyond this are refused: no real context is that large. */
  static constexpr AAX_CFieldIndex kMaxFields = 4096;

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override { return SetField(mAudioIn, field); }
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override { return SetField(mAudioOut, field); }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override { return SetField(mBufferLength, field); }
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override { return SetField(mSideChainIn, field); }
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name, uint32_t mask) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat, const char* name) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field) override { return SetField(mPrivateData, field); }
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc(AAX_CProcessProc processProc, AAX_IPropertyMap* properties, uint32_t contextSize) override;

  AAX_CFieldIndex AudioInField() const { return mAudioIn; }
  AAX_CFieldIndex AudioOutField() const { return mAudioOut; }
  AAX_CFieldIndex BufferLengthField() const { return mBufferLength; }
  AAX_CFieldIndex SideChainInField() const { return mSideChainIn; }
  AAX_CFieldIndex PrivateDataField() const { return mPrivateData; }
  AAX_CFieldIndex MetersField() const { return mMeters; }
  const std::vector<AAX_CTypeID>& MeterIDs() const { return mMeterIDs; }
  const std::vector<MIDINodeField>& MIDINodes() const { return mMIDINodes; }
  const std::vector<AuxOutputStemField>& AuxOutputStems() const { return mAuxOutputStems; }

  AAX_CProcessProc ProcessProc() const { return mProcessProc; }
  /** The process procedure's properties; null before AddProcessProc. */
  const HostPropertyMap* Properties() const { return mProperties; }
  /** Context size in pointer-sized fields. */
  size_t ContextFields() const { return mContextFields; }
  /** Whether the component can be rendered: a process procedure, audio in and out, a length and the instance field. */
  bool IsComplete() const;

  std::optional<AAX_CPropertyValue> Property(AAX_EProperty property) const;

private:
  AAX_Result SetField(AAX_CFieldIndex& slot, AAX_CFieldIndex field);
  AAX_Result ClaimField(AAX_CFieldIndex field);

  AAX_CFieldIndex mAudioIn = kNoField;
  AAX_CFieldIndex mAudioOut = kNoField;
  AAX_CFieldIndex mBufferLength = kNoField;
  AAX_CFieldIndex mSideChainIn = kNoField;
  AAX_CFieldIndex mPrivateData = kNoField;
  AAX_CFieldIndex mMeters = kNoField;
  std::vector<AAX_CTypeID> mMeterIDs;
  std::vector<MIDINodeField> mMIDINodes;
  std::vector<AuxOutputStemField> mAuxOutputStems;
  std::vector<AAX_CFieldIndex> mClaimedFields;
  AAX_CFieldIndex mLargestField = kNoField;

  std::vector<std::unique_ptr<HostPropertyMap>> mPropertyMaps;
  AAX_CProcessProc mProcessProc = nullptr;
  const HostPropertyMap* mProperties = nullptr;
  size_t mContextFields = 0;
};

class HostEffectDescriptor final : public AAX_IEffectDescriptor
{
public:
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(AAX_CProcPtr procPtr, AAX_CProcPtrID procID) override;

  const std::vector<std::string>& Names() const { return mNames; }
  const std::vector<uint32_t>& Categories() const { return mCategories; }
  /** The components added, in order. */
  const std::vector<const HostComponentDescriptor*>& Components() const { return mComponents; }
  /** The creation procedure of a kind, or null. */
  AAX_CProcPtr ProcPtr(AAX_CProcPtrID procID) const;
  const std::map<AAX_CProcPtrID, AAX_CProcPtr>& ProcPtrs() const { return mProcPtrs; }

private:
  std::vector<std::unique_ptr<HostComponentDescriptor>> mCreated;
  std::vector<const HostComponentDescriptor*> mComponents;
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::map<AAX_CProcPtrID, AAX_CProcPtr> mProcPtrs;
};

class HostCollection final : public AAX_ICollection
{
public:
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  struct Effect
  {
    std::string identifier;
    const HostEffectDescriptor* descriptor;
  };
  /** The registered effects, in order. */
  const std::vector<Effect>& Effects() const { return mEffects; }
  const HostEffectDescriptor* FindEffect(const std::string& identifier) const;
  const std::string& ManufacturerName() const { return mManufacturerName; }
  const std::vector<std::string>& PackageNames() const { return mPackageNames; }
  std::optional<uint32_t> PackageVersion() const { return mPackageVersion; }

  /** Forgets everything (a failed registration leaves nothing behind). */
  void Clear();

private:
  std::vector<std::unique_ptr<HostEffectDescriptor>> mCreated;
  std::vector<Effect> mEffects;
  std::string mManufacturerName;
  std::vector<std::string> mPackageNames;
  std::optional<uint32_t> mPackageVersion;
};
} // namespace host
