/*
 * Stands in for the host while a plug-in describes itself. Objects created under a collection
 * share its log and fault plan through a small context, so one log shows the order of calls across
 * all levels, and call numbers run across all components. A call is logged first, then checked
 * against the plan, and in most operations recorded only if it succeeds. Creators own what they
 * hand out as raw pointers, so the collection must outlive them. Faults have to be set before the
 * description runs. Assertion reports take a separate route, through services installed globally
 * for the recorder's lifetime.
 */
#pragma once
// A host collection for tests: it logs every call of the description in
// order, records what each component declared, and fails the calls it is
// told to fail.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AAX_CHostServices.h"
#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IPropertyMap.h"

namespace testaax
{
/** Which calls fail, by operation name; counts every call. */
class FaultPlan
{
public:
  /** Fails the n-th call (from 1) of an operation, or every call with n = 0. */
  void Fail(const std::string& op, AAX_Result code, int nth = 0) { mFaults[op] = Fault{code, nth}; }
  // The count goes up even when no fault is planned for the operation. With Fail("AddProperty",
  // code, 3), calls 1 and 2 succeed, call 3 returns the code and call 4 succeeds again. A later
  // Fail for the same operation replaces the earlier one.
  AAX_Result Next(const std::string& op)
  {
    const int count = ++mCounts[op];
    const auto found = mFaults.find(op);
    if (found == mFaults.end()) return AAX_SUCCESS;
    return (found->second.nth == 0 || found->second.nth == count) ? found->second.code : AAX_SUCCESS;
  }
  /** Operations that return an object give none. */
  bool noDescriptor = false;
  // These flags, not Fail, make the creating operations return null: those methods log through the
  // plan but ignore the code it gives.
  bool noComponent = false;
  bool noPropertyMap = false;

private:
  struct Fault
  {
    AAX_Result code;
    int nth;
  };
  std::map<std::string, Fault> mFaults;
  std::map<std::string, int> mCounts;
};

// Passed by value, but the copies point to the same log and plan. Both belong to the Collection,
// so a context is valid only as long as that lives.
struct Context
{
  std::vector<std::string>* log;
  FaultPlan* faults;
  AAX_Result Call(const std::string& op, const std::string& arg = {})
  {
    // Logging comes before the fault check, so a test can see that a failing call was attempted.
    // The argument follows after one space, which the log filters use to split off the operation.
    log->push_back(arg.empty() ? op : op + " " + arg);
    return faults->Next(op);
  }
};

class PropertyMap final : public AAX_IPropertyMap
{
public:
  explicit PropertyMap(Context context) : mContext(context) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override
  {
    const AAX_Result result = mContext.Call("AddProperty", std::to_string(property));
    // A refused property leaves no trace here, only in the log. Setting the same property again
    // overwrites its value.
    if (result == AAX_SUCCESS) properties[static_cast<int>(property)] = value;
    return result;
  }
  std::map<int, AAX_CPropertyValue> properties;

private:
  Context mContext;
};

struct MIDINode
{
  AAX_CFieldIndex field;
  AAX_EMIDINodeType type;
  std::string name;
  uint32_t mask;
};

// Records what one component declares. Since the log holds little more than operation and field
// index, details such as node types and stem formats are kept in the members below.
class Component final : public AAX_IComponentDescriptor
{
public:
  explicit Component(Context context) : mContext(context) {}

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override { return Field("AddAudioIn", field); }
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override { return Field("AddAudioOut", field); }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override { return Field("AddAudioBufferLength", field); }
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override { return Field("AddSideChainIn", field); }
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name, uint32_t mask) override
  {
    const AAX_Result result = Field("AddMIDINode", field);
    // A null name is stored as empty text, because a std::string must not be built from a null
    // pointer.
    if (result == AAX_SUCCESS) midiNodes.push_back(MIDINode{field, type, name ? name : "", mask});
    return result;
  }
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat, const char* name) override
  {
    const AAX_Result result = Field("AddAuxOutputStem", field);
    if (result == AAX_SUCCESS) auxStems.emplace_back(stemFormat, name ? name : "");
    return result;
  }
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters) override
  {
    (void)meterIDs;
    const AAX_Result result = Field("AddMeters", field);
    if (result == AAX_SUCCESS) numberOfMeters = numMeters;
    return result;
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex field) override { return Field("AddPrivateData", field); }
  AAX_IPropertyMap* NewPropertyMap() override
  {
    // Called for the log entry and the count; its result is not used.
    mContext.Call("NewPropertyMap");
    if (mContext.faults->noPropertyMap) return nullptr;
    // Each map is a separate allocation, so the pointers handed out stay valid when the vector
    // grows.
    maps.push_back(std::make_unique<PropertyMap>(mContext));
    return maps.back().get();
  }
  AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties, uint32_t size) override
  {
    const AAX_Result result = mContext.Call("AddProcessProc");
    if (result != AAX_SUCCESS) return result;
    processProc = proc;
    // The given pointer is looked up among the maps made by this component, which recovers the
    // concrete type without a cast. It stays null if the map came from elsewhere.
    processProperties = nullptr;
    for (const auto& map : maps)
      if (map.get() == properties) processProperties = map.get();
    contextSize = size;
    return AAX_SUCCESS;
  }

  /** Field indices by operation ("AddAudioIn" ...), in call order. */
  std::map<std::string, std::vector<AAX_CFieldIndex>> fields;
  std::vector<MIDINode> midiNodes;
  std::vector<std::pair<AAX_EStemFormat, std::string>> auxStems;
  uint32_t numberOfMeters = 0;
  std::vector<std::unique_ptr<PropertyMap>> maps;
  AAX_CProcessProc processProc = nullptr;
  // Points into the maps above and owns nothing; null until a processing procedure has been added
  // successfully.
  const PropertyMap* processProperties = nullptr;
  uint32_t contextSize = 0;

private:
  // Shared by the operations that declare a context field. Repeated successful calls append, so
  // the stored indices show both order and number of calls.
  AAX_Result Field(const std::string& op, AAX_CFieldIndex field)
  {
    const AAX_Result result = mContext.Call(op, std::to_string(field));
    if (result == AAX_SUCCESS) fields[op].push_back(field);
    return result;
  }
  Context mContext;
};

class Descriptor final : public AAX_IEffectDescriptor
{
public:
  explicit Descriptor(Context context) : mContext(context) {}

  AAX_IComponentDescriptor* NewComponentDescriptor() override
  {
    mContext.Call("NewComponentDescriptor");
    if (mContext.faults->noComponent) return nullptr;
    // Creation alone does not make a component part of the effect; it is listed only after
    // AddComponent succeeds.
    created.push_back(std::make_unique<Component>(mContext));
    return created.back().get();
  }
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
  {
    const AAX_Result result = mContext.Call("AddComponent");
    // Finds the component among those created here, which gives the concrete type that tests
    // inspect. Adding the same one twice would list it twice.
    if (result == AAX_SUCCESS)
      for (const auto& own : created)
        if (own.get() == component) components.push_back(own.get());
    return result;
  }
  AAX_Result AddName(const char* name) override
  {
    const AAX_Result result = mContext.Call("AddName", name);
    if (result == AAX_SUCCESS) names.emplace_back(name);
    return result;
  }
  AAX_Result AddCategory(uint32_t category) override
  {
    const AAX_Result result = mContext.Call("AddCategory", std::to_string(category));
    if (result == AAX_SUCCESS) categories.push_back(category);
    return result;
  }
  AAX_Result AddProcPtr(AAX_CProcPtr procPtr, AAX_CProcPtrID procID) override
  {
    const AAX_Result result = mContext.Call("AddProcPtr", std::to_string(procID));
    if (result == AAX_SUCCESS) procs.emplace_back(procID, procPtr);
    return result;
  }

  // Owns the components, including those never added. If the second AddComponent fails, this holds
  // two entries and the list below only one.
  std::vector<std::unique_ptr<Component>> created;
  std::vector<Component*> components;
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  // Identifier first, then procedure: the reverse of the argument order in AddProcPtr.
  std::vector<std::pair<AAX_CProcPtrID, AAX_CProcPtr>> procs;

private:
  Context mContext;
};

class Collection final : public AAX_ICollection
{
public:
  // The context stores the addresses of this object's own members, so everything created from it
  // writes back here.
  Collection() : mContext{&log, &faults} {}

  AAX_IEffectDescriptor* NewDescriptor() override
  {
    mContext.Call("NewDescriptor");
    if (faults.noDescriptor) return nullptr;
    descriptors.push_back(std::make_unique<Descriptor>(mContext));
    return descriptors.back().get();
  }
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override
  {
    const AAX_Result result = mContext.Call("AddEffect", effectID);
    if (result == AAX_SUCCESS) effects.emplace_back(effectID, descriptor);
    return result;
  }
  AAX_Result SetManufacturerName(const char* name) override
  {
    // Stored before the plan is asked, so the value is kept even when the call is told to fail.
    // The package name and version work the same way.
    manufacturerName = name;
    return mContext.Call("SetManufacturerName", name);
  }
  AAX_Result AddPackageName(const char* name) override
  {
    packageNames.emplace_back(name);
    return mContext.Call("AddPackageName", name);
  }
  AAX_Result SetPackageVersion(uint32_t version) override
  {
    packageVersion = version;
    return mContext.Call("SetPackageVersion", std::to_string(version));
  }

  /** The log without the calls made on components and property maps. */
  std::vector<std::string> TopLevelLog() const;

  std::vector<std::string> log;
  FaultPlan faults;
  std::vector<std::unique_ptr<Descriptor>> descriptors;
  // Filled only by successful registrations. The descriptor pointers refer to objects owned by the
  // list above.
  std::vector<std::pair<std::string, AAX_IEffectDescriptor*>> effects;
  std::string manufacturerName;
  std::vector<std::string> packageNames;
  uint32_t packageVersion = 0;

private:
  Context mContext;
};

struct AssertReport
{
  std::string file;
  int32_t line;
  std::string note;
  int32_t flags;
};

/** Receives the library's assertion reports while it is installed. */
class RecordingHostServices final : public AAX_IHostServices
{
public:
  // Installing returns the services that were active before, and the destructor puts them back.
  // Nested recorders therefore have to be destroyed in reverse order, as local variables are.
  RecordingHostServices() : mPrevious(AAX_CHostServices::Set(this)) {}
  ~RecordingHostServices() override { AAX_CHostServices::Set(mPrevious); }
  // A copy would never have been installed itself, yet its destructor would still replace the
  // current services.
  RecordingHostServices(const RecordingHostServices&) = delete;
  RecordingHostServices& operator=(const RecordingHostServices&) = delete;

  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) const override
  {
    // File and note are copied into strings, so a report stays readable after the reporting call
    // has returned.
    reports.push_back(AssertReport{file, line, note, flags});
    return AAX_SUCCESS;
  }
  std::vector<int32_t> Lines() const
  {
    std::vector<int32_t> lines;
    for (const AssertReport& report : reports) lines.push_back(report.line);
    return lines;
  }

  // Mutable because the interface declares the handler const, although recording changes this
  // list.
  mutable std::vector<AssertReport> reports;

private:
  AAX_IHostServices* mPrevious;
};

// Picks entries by operation name and keeps them in their original order. An operation not in the
// list is dropped silently, so a new top-level call must be added there before a test can see it.
inline std::vector<std::string> Collection::TopLevelLog() const
{
  static const char* const kTopLevel[] = {"NewDescriptor", "AddEffect", "SetManufacturerName", "AddPackageName",
                                          "SetPackageVersion", "AddName", "AddCategory", "AddProcPtr",
                                          "NewComponentDescriptor", "AddComponent"};
  std::vector<std::string> top;
  for (const std::string& entry : log)
  {
    // For "AddName VARNEL" this gives "AddName"; an entry without an argument, such as
    // "NewDescriptor", is taken whole.
    const std::string op = entry.substr(0, entry.find(' '));
    for (const char* name : kTopLevel)
      if (op == name) top.push_back(entry);
  }
  return top;
}
} // namespace testaax
