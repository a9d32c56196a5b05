#pragma once
// The description of one effect (implemented by the host).
#include "AAX.h"
#include "AAX_Callbacks.h"

class AAX_IComponentDescriptor;

class AAX_IEffectDescriptor
{
public:
  virtual ~AAX_IEffectDescriptor() = default;

  /** A new component description owned by the host; null if none can be made. */
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  /** Adds a finished component; components keep the order in which they are added. */
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AAX_CProcPtr procPtr, AAX_CProcPtrID procID) = 0;
};
