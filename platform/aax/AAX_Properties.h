/*
 * Gives component properties fixed numbers and turns numbers back into printable names. The
 * enumerators hold the numbers, and AAX_PropertyName is a constexpr switch over them, so it can
 * also be used in constant expressions. A new enumerator needs its own case there, or its name
 * comes out as nullptr.
 */
#pragma once
// Numbered properties of a processing component, each with a 32-bit value.
#include <cstdint>

using AAX_CPropertyValue = int32_t;

enum AAX_EProperty : int32_t
{
  AAX_eProperty_NoID = 0,
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_HybridInputStemFormat = 53,
  AAX_eProperty_HybridOutputStemFormat = 54,
  AAX_eProperty_LatencyContribution = 56,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_UsesClientGUI = 300,
  AAX_eProperty_UsesTransport = 306
};

/** Printable name of a property (the enumerator's name without its prefix), or nullptr for an unknown number. */
constexpr const char* AAX_PropertyName(int32_t property)
{
  // The argument is a plain integer, so a number outside the enum may be passed.
  // AAX_eProperty_NoID has no case of its own and ends in the default as well.
  switch (property)
  {
  case AAX_eProperty_ManufacturerID: return "ManufacturerID";
  case AAX_eProperty_ProductID: return "ProductID";
  case AAX_eProperty_PlugInID_Native: return "PlugInID_Native";
  case AAX_eProperty_PlugInID_AudioSuite: return "PlugInID_AudioSuite";
  case AAX_eProperty_InputStemFormat: return "InputStemFormat";
  case AAX_eProperty_OutputStemFormat: return "OutputStemFormat";
  case AAX_eProperty_HybridInputStemFormat: return "HybridInputStemFormat";
  case AAX_eProperty_HybridOutputStemFormat: return "HybridOutputStemFormat";
  case AAX_eProperty_LatencyContribution: return "LatencyContribution";
  case AAX_eProperty_CanBypass: return "CanBypass";
  case AAX_eProperty_SupportsSideChainInput: return "SupportsSideChainInput";
  case AAX_eProperty_UsesClientGUI: return "UsesClientGUI";
  case AAX_eProperty_UsesTransport: return "UsesTransport";
  default: return nullptr;
  }
}
