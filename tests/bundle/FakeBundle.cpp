// A stand-in bundle with one fault, chosen at build time, for the loader's
// failure paths. It appends each entry call to the file named by the
// environment variable VARNEL_FAKE_BUNDLE_LOG. FAKE_PASS_THROUGH instead
// registers a working stereo effect that copies its input and answers no
// custom data (no meter values): a bundle from another maker.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AAX_CHostServices.h"
#include "AAX_Entry.h"
#include "AAX_ICollection.h"
#ifdef FAKE_PASS_THROUGH
#include "AAX_CEffectParameters.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IPropertyMap.h"
#include "AAX_StemFormats.h"
#endif

namespace
{
// The variable is read on every call, so a test can set it just before loading and unset it
// afterwards; without it nothing is written. Opening in append mode and closing each time keeps
// the names in call order, one per line, and on disk whatever the next entry call does.
void Log(const char* entry)
{
  const char* path = std::getenv("VARNEL_FAKE_BUNDLE_LOG");
  if (!path) return;
  if (std::FILE* file = std::fopen(path, "a"))
  {
    std::fprintf(file, "%s\n", entry);
    std::fclose(file);
  }
}

// Borrowed from the host between ACFStartup and ACFShutdown; the failing registration reports its
// assertion through it.
AAX_IHostServices* sHost = nullptr;

#ifdef FAKE_PASS_THROUGH
class PassThrough final : public AAX_CEffectParameters
{
};

AAX_CEffectParameters* CreatePassThrough() { return new PassThrough; }

// The order of the members fixes the field indices that RegisterPassThrough declares: in is 0, out
// 1, length 2, instance 3. Each member must stay a pointer, because the host fills the context as
// an array of pointers.
struct Context
{
  const float* const* in;
  float* const* out;
  const int32_t* length;
  void* instance;
};

// The range from begin to end holds one context pointer per instance to process; end itself is not
// read.
void ProcessPassThrough(void* const begin[], const void* end)
{
  for (void* const* context = begin; context != end; ++context)
  {
    const Context& c = *static_cast<const Context*>(*context);
    // Two channels are enough because only a stereo format is registered. A channel whose input
    // and output are the same buffer is skipped: it already holds the result, and memcpy must not
    // be given overlapping memory.
    for (int channel = 0; channel < 2; ++channel)
      if (c.in[channel] != c.out[channel])
        std::memcpy(c.out[channel], c.in[channel], static_cast<size_t>(*c.length) * sizeof(float));
  }
}

// Builds from the inside out: fields and properties first, then the component, and the effect
// last, since the host's collection refuses an incomplete component and an effect that lacks
// components or a creation procedure.
AAX_Result RegisterPassThrough(AAX_ICollection* collection)
{
  AAX_IEffectDescriptor* effect = collection->NewDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  component->AddAudioIn(AAX_FIELD_INDEX(Context, in));
  component->AddAudioOut(AAX_FIELD_INDEX(Context, out));
  component->AddAudioBufferLength(AAX_FIELD_INDEX(Context, length));
  component->AddPrivateData(AAX_FIELD_INDEX(Context, instance));
  AAX_IPropertyMap* properties = component->NewPropertyMap();
  properties->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo);
  properties->AddProperty(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo);
  component->AddProcessProc(&ProcessPassThrough, properties, sizeof(Context));
  effect->AddComponent(component);
  effect->AddName("Pass-through");
  effect->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&CreatePassThrough), AAX_eProcPtrID_Create_EffectParameters);
  return collection->AddEffect("com.example.fake", effect);
}
#endif
} // namespace

extern "C"
{
AAX_EXPORT AAX_Result ACFStartup(AAX_IHostServices* hostServices)
{
  // Logged before the result is decided, so a start that fails still leaves its line.
  Log("ACFStartup");
  sHost = hostServices;
#ifdef FAKE_STARTUP_FAILS
  return AAX_ERROR_NOT_INITIALIZED;
#else
  return AAX_SUCCESS;
#endif
}

AAX_EXPORT AAX_Result ACFShutdown()
{
  Log("ACFShutdown");
  sHost = nullptr;
  return AAX_SUCCESS;
}

AAX_EXPORT AAX_Result ACFRegisterPlugin(AAX_ICollection* hostCollection)
{
  Log("ACFRegisterPlugin");
#ifdef FAKE_REGISTRATION_FAILS
  // The assertion is reported before the error is returned, so the loader can count it in its
  // message beside the result code.
  if (sHost) sHost->HandleAssertFailure("FakeBundle.cpp", 1, "err == AAX_SUCCESS", 1);
  hostCollection->SetManufacturerName("Fake");
  return AAX_ERROR_INVALID_ARGUMENT;
#elif defined(FAKE_PASS_THROUGH)
  hostCollection->SetManufacturerName("Fake");
  return RegisterPassThrough(hostCollection);
#else
  // Registers no effect at all.
  hostCollection->SetManufacturerName("Fake");
  return AAX_SUCCESS;
#endif
}

AAX_EXPORT AAX_Result ACFRegisterComponent(AAX_ICollection*, uint32_t) { return AAX_ERROR_INVALID_ARGUMENT; }

#ifndef FAKE_MISSING_ENTRY
// Left out of the build with FAKE_MISSING_ENTRY, so the symbol itself is absent. Otherwise the
// output is cleared first, and a caller that gets an error finds null there.
AAX_EXPORT AAX_Result ACFGetClassFactory(AAX_CProcPtrID procID, AAX_CProcPtr procPtr, void** object)
{
  if (!object) return AAX_ERROR_NULL_OBJECT;
  *object = nullptr;
#ifdef FAKE_PASS_THROUGH
  // The cast to the interface comes before the conversion to void*, which drops the type: the host
  // reads the pointer back as that interface, and its address may differ from the object's own.
  if (procID == AAX_eProcPtrID_Create_EffectParameters && procPtr)
    *object = static_cast<AAX_IEffectParameters*>(reinterpret_cast<AAX_CCreateEffectParametersProc>(procPtr)());
  return *object ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
#else
  (void)procID;
  (void)procPtr;
  return AAX_ERROR_NULL_OBJECT;
#endif
}
#endif

AAX_EXPORT AAX_Result ACFCanUnloadNow() { return AAX_SUCCESS; }

AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  // With FAKE_OLD_SDK the answer is 0, which the loader reports as "SDK 0.x" and refuses before it
  // calls ACFStartup.
  Log("ACFGetSDKVersion");
#ifdef FAKE_OLD_SDK
  *version = 0;
#else
  *version = AAX_SDK_VERSION;
#endif
  return AAX_SUCCESS;
}
}
