#pragma once
// What the host learns from a bundle's registration: its effects and the
// package's names, maker and version (implemented by the host).
#include "AAX.h"

class AAX_IEffectDescriptor;

class AAX_ICollection
{
public:
  virtual ~AAX_ICollection() = default;

  /** A new effect description owned by the host; null if none can be made. */
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  /** Registers a described effect under its identifier. */
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  /** major << 16 | minor << 8 | patch */
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

/** The program's description of its effects, called by the registration entry with the host's collection. */
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
