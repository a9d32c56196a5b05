// A stand-in bundle with one fault, chosen at build time, for the loader's
// failure paths. It appends each entry call to the file named by the
// environment variable VARNEL_FAKE_BUNDLE_LOG.
#include <cstdio>
#include <cstdlib>

#include "AAX_CHostServices.h"
#include "AAX_Entry.h"
#include "AAX_ICollection.h"

namespace
{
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

AAX_IHostServices* sHost = nullptr;
} // namespace

extern "C"
{
AAX_EXPORT AAX_Result ACFStartup(AAX_IHostServices* hostServices)
{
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
  if (sHost) sHost->HandleAssertFailure("FakeBundle.cpp", 1, "err == AAX_SUCCESS", 1);
  hostCollection->SetManufacturerName("Fake");
  return AAX_ERROR_INVALID_ARGUMENT;
#else
  // Registers no effect at all.
  hostCollection->SetManufacturerName("Fake");
  return AAX_SUCCESS;
#endif
}

AAX_EXPORT AAX_Result ACFRegisterComponent(AAX_ICollection*, uint32_t) { return AAX_ERROR_INVALID_ARGUMENT; }

#ifndef FAKE_MISSING_ENTRY
AAX_EXPORT AAX_Result ACFGetClassFactory(AAX_CProcPtrID, AAX_CProcPtr, void** object)
{
  if (object) *object = nullptr;
  return AAX_ERROR_NULL_OBJECT;
}
#endif

AAX_EXPORT AAX_Result ACFCanUnloadNow() { return AAX_SUCCESS; }

AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  Log("ACFGetSDKVersion");
#ifdef FAKE_OLD_SDK
  *version = 0;
#else
  *version = AAX_SDK_VERSION;
#endif
  return AAX_SUCCESS;
}
}
