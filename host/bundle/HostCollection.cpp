/*
 * Records what a bundle registers and answers each call with a result code, leaving the record
 * unchanged when it refuses. Registration runs from the inside out: a parent makes an empty object
 * and keeps ownership, the bundle fills it through a raw pointer, then hands that pointer back to
 * be registered. Only a pointer the same parent made is accepted. A component needs its fields and
 * process procedure before it can join an effect, and an effect needs a component and a creation
 * procedure before it can join the collection. The registered lists hold plain pointers into the
 * owning vectors.
 */
#include "HostCollection.h"

#include <algorithm>

namespace host
{
// Setting a property again replaces its value in place, so there is one entry per property and the
// order of first setting survives.
AAX_Result HostPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  for (auto& entry : mProperties)
    if (entry.first == property)
    {
      entry.second = value;
      return AAX_SUCCESS;
    }
  mProperties.emplace_back(property, value);
  return AAX_SUCCESS;
}

std::optional<AAX_CPropertyValue> HostPropertyMap::Get(AAX_EProperty property) const
{
  for (const auto& entry : mProperties)
    if (entry.first == property) return entry.second;
  return std::nullopt;
}

// Reserves one context index for one item of whatever kind: audio input at 0 bars a MIDI node from
// 0. Callers store their item only after success, so a refused call leaves no trace.
AAX_Result HostComponentDescriptor::ClaimField(AAX_CFieldIndex field)
{
  // Two items in one field would overwrite each other in the context.
  if (field < 0 || field >= kMaxFields) return AAX_ERROR_INVALID_ARGUMENT;
  if (std::find(mClaimedFields.begin(), mClaimedFields.end(), field) != mClaimedFields.end())
    return AAX_ERROR_INVALID_ARGUMENT;
  // Once AddProcessProc has fixed the context size, later fields must fit it: with 8 fields, index
  // 7 is accepted and 8 refused.
  if (mProcessProc && static_cast<size_t>(field) >= mContextFields) return AAX_ERROR_INVALID_ARGUMENT;
  mClaimedFields.push_back(field);
  // Kept so that AddProcessProc can check fields declared before it; kNoField is -1, so the first
  // claim replaces it.
  mLargestField = std::max(mLargestField, field);
  return AAX_SUCCESS;
}

AAX_Result HostComponentDescriptor::SetField(AAX_CFieldIndex& slot, AAX_CFieldIndex field)
{
  // Tested before the claim, so that a second AddAudioIn with another index is refused without
  // using up that index.
  if (slot != kNoField) return AAX_ERROR_INVALID_ARGUMENT;
  const AAX_Result result = ClaimField(field);
  if (result == AAX_SUCCESS) slot = field;
  return result;
}

AAX_Result HostComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                                uint32_t mask)
{
  if (!name) return AAX_ERROR_NULL_OBJECT;
  if (type < AAX_eMIDINodeType_LocalInput || type > AAX_eMIDINodeType_Transport) return AAX_ERROR_INVALID_ARGUMENT;
  const AAX_Result result = ClaimField(field);
  if (result == AAX_SUCCESS) mMIDINodes.push_back(MIDINodeField{field, type, name, mask});
  return result;
}

AAX_Result HostComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat, const char* name)
{
  if (!name) return AAX_ERROR_NULL_OBJECT;
  // Arguments are checked before the claim; otherwise a refused stem would leave its field taken.
  if (AAX_STEM_FORMAT_CHANNEL_COUNT(stemFormat) <= 0) return AAX_ERROR_INVALID_ARGUMENT;
  const AAX_Result result = ClaimField(field);
  if (result == AAX_SUCCESS) mAuxOutputStems.push_back(AuxOutputStemField{field, stemFormat, name});
  return result;
}

AAX_Result HostComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters)
{
  if (numMeters > 0 && !meterIDs) return AAX_ERROR_NULL_OBJECT;
  if (mMeters != kNoField) return AAX_ERROR_INVALID_ARGUMENT;
  const AAX_Result result = ClaimField(field);
  if (result != AAX_SUCCESS) return result;
  mMeters = field;
  // With numMeters 0 the list may be null: the range is empty, yet the field stays claimed and a
  // second AddMeters is refused.
  mMeterIDs.assign(meterIDs, meterIDs + numMeters);
  return AAX_SUCCESS;
}

AAX_IPropertyMap* HostComponentDescriptor::NewPropertyMap()
{
  mPropertyMaps.push_back(std::make_unique<HostPropertyMap>());
  // The map lives on the heap behind a unique_ptr, so this pointer stays valid when the vector
  // grows.
  return mPropertyMaps.back().get();
}

// Fields may be declared before or after this call: earlier ones are checked here against the
// context size, later ones in ClaimField. A component takes one process procedure, and a second is
// refused.
AAX_Result HostComponentDescriptor::AddProcessProc(AAX_CProcessProc processProc, AAX_IPropertyMap* properties,
                                                   uint32_t contextSize)
{
  if (!processProc || !properties) return AAX_ERROR_NULL_OBJECT;
  if (mProcessProc) return AAX_ERROR_INVALID_ARGUMENT;
  const auto own = std::find_if(mPropertyMaps.begin(), mPropertyMaps.end(),
                                [properties](const auto& map) { return map.get() == properties; });
  if (own == mPropertyMaps.end()) return AAX_ERROR_INVALID_ARGUMENT;
  // The context must hold every field declared so far.
  if (contextSize == 0 || contextSize % sizeof(void*) != 0) return AAX_ERROR_INVALID_ARGUMENT;
  // With 8-byte pointers a contextSize of 40 gives 5 fields, indices 0 to 4, so a largest declared
  // field of 5 is refused below.
  const size_t fields = contextSize / sizeof(void*);
  if (fields > static_cast<size_t>(kMaxFields)) return AAX_ERROR_INVALID_ARGUMENT;
  if (mLargestField != kNoField && static_cast<size_t>(mLargestField) >= fields) return AAX_ERROR_INVALID_ARGUMENT;
  mProcessProc = processProc;
  // Points at the map instead of copying it, so properties the bundle adds after this call are
  // seen too.
  mProperties = own->get();
  mContextFields = fields;
  return AAX_SUCCESS;
}

// Side chain, meters, MIDI nodes and auxiliary stems are optional and do not count here.
bool HostComponentDescriptor::IsComplete() const
{
  return mProcessProc && mAudioIn != kNoField && mAudioOut != kNoField && mBufferLength != kNoField &&
         mPrivateData != kNoField;
}

// Empty both when the property was not set and when no process procedure has been added yet.
std::optional<AAX_CPropertyValue> HostComponentDescriptor::Property(AAX_EProperty property) const
{
  return mProperties ? mProperties->Get(property) : std::nullopt;
}

AAX_IComponentDescriptor* HostEffectDescriptor::NewComponentDescriptor()
{
  mCreated.push_back(std::make_unique<HostComponentDescriptor>());
  return mCreated.back().get();
}

AAX_Result HostEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
  if (!component) return AAX_ERROR_NULL_OBJECT;
  const auto own = std::find_if(mCreated.begin(), mCreated.end(),
                                [component](const auto& created) { return created.get() == component; });
  // Completeness is judged at this moment, so the bundle must finish the component before adding
  // it.
  if (own == mCreated.end() || !(*own)->IsComplete()) return AAX_ERROR_INVALID_ARGUMENT;
  if (std::find(mComponents.begin(), mComponents.end(), own->get()) != mComponents.end())
    return AAX_ERROR_INVALID_ARGUMENT;
  mComponents.push_back(own->get());
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddName(const char* name)
{
  if (!name) return AAX_ERROR_NULL_OBJECT;
  if (!*name) return AAX_ERROR_INVALID_ARGUMENT;
  mNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddCategory(uint32_t category)
{
  mCategories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result HostEffectDescriptor::AddProcPtr(AAX_CProcPtr procPtr, AAX_CProcPtrID procID)
{
  if (!procPtr) return AAX_ERROR_NULL_OBJECT;
  if (procID != AAX_eProcPtrID_Create_EffectParameters && procID != AAX_eProcPtrID_Create_EffectGUI)
    return AAX_ERROR_INVALID_ARGUMENT;
  // emplace does not overwrite: the first procedure of a kind stays and a second is refused.
  if (!mProcPtrs.emplace(procID, procPtr).second) return AAX_ERROR_INVALID_ARGUMENT;
  return AAX_SUCCESS;
}

AAX_CProcPtr HostEffectDescriptor::ProcPtr(AAX_CProcPtrID procID) const
{
  const auto found = mProcPtrs.find(procID);
  return found == mProcPtrs.end() ? nullptr : found->second;
}

AAX_IEffectDescriptor* HostCollection::NewDescriptor()
{
  mCreated.push_back(std::make_unique<HostEffectDescriptor>());
  return mCreated.back().get();
}

AAX_Result HostCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
  if (!effectID || !descriptor) return AAX_ERROR_NULL_OBJECT;
  // An identifier must be non-empty and new, which lets FindEffect return the first match.
  if (!*effectID || FindEffect(effectID)) return AAX_ERROR_INVALID_ARGUMENT;
  const auto own = std::find_if(mCreated.begin(), mCreated.end(),
                                [descriptor](const auto& created) { return created.get() == descriptor; });
  if (own == mCreated.end()) return AAX_ERROR_INVALID_ARGUMENT;
  const HostEffectDescriptor* effect = own->get();
  // An effect the host could not instantiate or render is refused.
  if (effect->Components().empty() || !effect->ProcPtr(AAX_eProcPtrID_Create_EffectParameters))
    return AAX_ERROR_INVALID_ARGUMENT;
  // One descriptor cannot be registered twice, even under different identifiers.
  for (const Effect& registered : mEffects)
    if (registered.descriptor == effect) return AAX_ERROR_INVALID_ARGUMENT;
  mEffects.push_back(Effect{effectID, effect});
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetManufacturerName(const char* name)
{
  if (!name) return AAX_ERROR_NULL_OBJECT;
  // A later call replaces the maker's name, whereas AddPackageName adds to a list.
  mManufacturerName = name;
  return AAX_SUCCESS;
}

AAX_Result HostCollection::AddPackageName(const char* name)
{
  if (!name) return AAX_ERROR_NULL_OBJECT;
  mPackageNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetPackageVersion(uint32_t version)
{
  mPackageVersion = version;
  return AAX_SUCCESS;
}

const HostEffectDescriptor* HostCollection::FindEffect(const std::string& identifier) const
{
  for (const Effect& effect : mEffects)
    if (effect.identifier == identifier) return effect.descriptor;
  return nullptr;
}

void HostCollection::Clear()
{
  // The effects go first because they point into mCreated. Afterwards every descriptor, component
  // and property map obtained from this collection is dangling.
  mEffects.clear();
  mCreated.clear();
  mManufacturerName.clear();
  mPackageNames.clear();
  mPackageVersion.reset();
}
} // namespace host
