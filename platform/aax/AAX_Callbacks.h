#pragma once
// Procedure types of the description: creation procedures, the process
// procedure, and the field indices of a process procedure's context.
#include <cstddef>

#include "AAX.h"

class AAX_CEffectParameters;
class AAX_IEffectGUI;

/** Kinds of procedure an effect registers with AAX_IEffectDescriptor::AddProcPtr. */
enum AAX_EProcPtrID : int32_t
{
  AAX_eProcPtrID_Create_EffectParameters = 0,
  AAX_eProcPtrID_Create_EffectGUI = 1
};
typedef int32_t AAX_CProcPtrID;

/** A registered procedure, held without its type; its kind tells which of the types below it has. */
typedef void (*AAX_CProcPtr)();
typedef AAX_CEffectParameters* (*AAX_CCreateEffectParametersProc)();
typedef AAX_IEffectGUI* (*AAX_CCreateEffectGUIProc)();

/**
 * The audio procedure of a processing component. Each instance pointer in
 * [instancesBegin, instancesEnd) points at one instance's context: a record of
 * pointer-sized fields that the host fills as the component described them.
 */
typedef void (*AAX_CProcessProc)(void* const instancesBegin[], const void* instancesEnd);

/** Index of a context field: its position counted in pointers. */
typedef int32_t AAX_CFieldIndex;
#define AAX_FIELD_INDEX(aContext, aMember) static_cast<AAX_CFieldIndex>(offsetof(aContext, aMember) / sizeof(void*))
