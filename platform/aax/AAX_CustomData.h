#pragma once
// Types of custom data (AAX_IEffectParameters::GetCustomData) that this
// platform's hosts and effects agree on.
#include "AAX.h"

/**
 * The meter values the effect published after its last block: 64-bit floats,
 * one per meter in the effect's own order, as many as fit into the host's
 * block. An effect that publishes none does not answer the type.
 */
inline constexpr AAX_CTypeID AAX_eCustomData_MeterValues = AAX_FourCC("MtrV");
