#pragma once
// The bundle's entry points, the only symbols a bundle exports. A host loads
// the bundle, starts it, lets it register its effects into the host's
// collection, creates objects through the registered creation procedures,
// and shuts it down before unloading it.
#include <cstdint>

#include "AAX.h"
#include "AAX_Callbacks.h"

class AAX_ICollection;
class AAX_IHostServices;

#define AAX_EXPORT __attribute__((visibility("default")))

/** ACFCanUnloadNow's answer while objects that the library made are alive (not an error). */
inline constexpr AAX_Result AAX_RESULT_OBJECTS_ALIVE = 1;

/** Version of this SDK: major << 32 | minor. The major version changes with every change to an
    interface that a host and a bundle call across (2: custom data, typed view containers). */
inline constexpr uint64_t AAX_SDK_VERSION = (uint64_t{2} << 32) | 0u;

extern "C"
{
/** Starts the library; the host's services receive the library's reports until the last ACFShutdown. */
AAX_EXPORT AAX_Result ACFStartup(AAX_IHostServices* hostServices);
/** Ends one ACFStartup. */
AAX_EXPORT AAX_Result ACFShutdown();
/** Describes the bundle's effects into the host's collection; the description's result. */
AAX_EXPORT AAX_Result ACFRegisterPlugin(AAX_ICollection* hostCollection);
/** Registers a component of the bundle besides its effects; this library has none (AAX_ERROR_INVALID_ARGUMENT). */
AAX_EXPORT AAX_Result ACFRegisterComponent(AAX_ICollection* hostCollection, uint32_t index);
/**
 * Creates one object through a creation procedure that the registration gave
 * the host (AAX_IEffectParameters* for AAX_eProcPtrID_Create_EffectParameters,
 * AAX_IEffectGUI* for AAX_eProcPtrID_Create_EffectGUI). A procedure that fails
 * yields an error code and no object; nothing thrown leaves the library.
 */
AAX_EXPORT AAX_Result ACFGetClassFactory(AAX_CProcPtrID procID, AAX_CProcPtr procPtr, void** object);
/** AAX_SUCCESS when no object that the library made is alive any more (its code may then be
    unloaded after ACFShutdown); AAX_RESULT_OBJECTS_ALIVE while one is. */
AAX_EXPORT AAX_Result ACFCanUnloadNow();
AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version);
}

// The entry points' types, for a host that looks them up by name.
typedef AAX_Result (*ACFStartupProc)(AAX_IHostServices*);
typedef AAX_Result (*ACFShutdownProc)();
typedef AAX_Result (*ACFRegisterPluginProc)(AAX_ICollection*);
typedef AAX_Result (*ACFRegisterComponentProc)(AAX_ICollection*, uint32_t);
typedef AAX_Result (*ACFGetClassFactoryProc)(AAX_CProcPtrID, AAX_CProcPtr, void**);
typedef AAX_Result (*ACFCanUnloadNowProc)();
typedef AAX_Result (*ACFGetSDKVersionProc)(uint64_t*);

/** The registration behind ACFRegisterPlugin: runs GetEffectDescriptions; a result exception becomes its code. */
AAX_Result AAXRegisterPlugin(AAX_ICollection* collection);
