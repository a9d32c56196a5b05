#pragma once
// The numbered properties of one processing component (implemented by the host).
#include "AAX.h"
#include "AAX_Properties.h"

class AAX_IPropertyMap
{
public:
  virtual ~AAX_IPropertyMap() = default;
  /** Sets a property; a property set twice keeps its last value. */
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
};
