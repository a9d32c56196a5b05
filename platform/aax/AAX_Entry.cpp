/*
 * Starts, serves and stops the library through C functions called by the host. A mutex-guarded
 * count pairs starts with shutdowns, and registration and object creation refuse to run while it
 * is zero. Both turn exceptions into result codes. Unloading is judged by the count of live
 * objects, not by the start count.
 */
#include "AAX_Entry.h"

#include <mutex>

#include "AAX_CEffectParameters.h"
#include "AAX_CHostServices.h"
#include "AAX_IEffectGUI.h"
#include "AAX_Exception.h"
#include "AAX_ICollection.h"
#include "AAX_LiveObjects.h"

namespace
{
std::mutex sStartupMutex;
int sStartupCount = 0;

// Releases the mutex on return, so the effect code that callers run next does not hold it.
bool IsStarted()
{
  std::lock_guard<std::mutex> lock(sStartupMutex);
  return sStartupCount > 0;
}
} // namespace

AAX_Result AAXRegisterPlugin(AAX_ICollection* collection)
{
  if (!collection) return AAX_ERROR_NULL_OBJECT;
  try
  {
    return GetEffectDescriptions(collection);
  }
  catch (const AAX::Exception::ResultError& error)
  {
    // A failed AAX_CheckedResult arrives here and keeps its own code.
    return error.Result();
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

extern "C"
{
AAX_Result ACFStartup(AAX_IHostServices* hostServices)
{
  std::lock_guard<std::mutex> lock(sStartupMutex);
  // A second start (the same bundle loaded twice) keeps the first host's services.
  if (sStartupCount++ == 0) AAX_CHostServices::Set(hostServices);
  return AAX_SUCCESS;
}

AAX_Result ACFShutdown()
{
  std::lock_guard<std::mutex> lock(sStartupMutex);
  // Stopping at zero keeps the count from going negative, where the next start would not install
  // its services.
  if (sStartupCount == 0) return AAX_ERROR_NOT_INITIALIZED;
  // After two starts, the first shutdown goes from 2 to 1 and keeps the services; the second
  // removes them.
  if (--sStartupCount == 0) AAX_CHostServices::Set(nullptr);
  return AAX_SUCCESS;
}

AAX_Result ACFRegisterPlugin(AAX_ICollection* hostCollection)
{
  if (!IsStarted()) return AAX_ERROR_NOT_INITIALIZED;
  return AAXRegisterPlugin(hostCollection);
}

AAX_Result ACFRegisterComponent(AAX_ICollection* hostCollection, uint32_t index)
{
  (void)index;
  if (!IsStarted()) return AAX_ERROR_NOT_INITIALIZED;
  if (!hostCollection) return AAX_ERROR_NULL_OBJECT;
  return AAX_ERROR_INVALID_ARGUMENT;
}

AAX_Result ACFGetClassFactory(AAX_CProcPtrID procID, AAX_CProcPtr procPtr, void** object)
{
  if (!object) return AAX_ERROR_NULL_OBJECT;
  *object = nullptr;
  // The output is already null, so each error return from here on leaves the host without an
  // object.
  if (!IsStarted()) return AAX_ERROR_NOT_INITIALIZED;
  if (!procPtr) return AAX_ERROR_NULL_OBJECT;
  try
  {
    // procID must match the procedure's real type, since the casts below cannot check it.
    switch (procID)
    {
    case AAX_eProcPtrID_Create_EffectParameters:
      // The host holds every effect by its interface.
      *object = static_cast<AAX_IEffectParameters*>(reinterpret_cast<AAX_CCreateEffectParametersProc>(procPtr)());
      break;
    case AAX_eProcPtrID_Create_EffectGUI:
      *object = static_cast<AAX_IEffectGUI*>(reinterpret_cast<AAX_CCreateEffectGUIProc>(procPtr)());
      break;
    default:
      return AAX_ERROR_INVALID_ARGUMENT;
    }
  }
  catch (const AAX::Exception::ResultError& error)
  {
    return error.Result();
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  // A creation procedure that returns null without throwing is reported as an error too.
  return *object ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFCanUnloadNow() { return AAX_CLiveObject::Count() == 0 ? AAX_SUCCESS : AAX_RESULT_OBJECTS_ALIVE; }

AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  if (!version) return AAX_ERROR_NULL_OBJECT;
  *version = AAX_SDK_VERSION;
  return AAX_SUCCESS;
}
}
