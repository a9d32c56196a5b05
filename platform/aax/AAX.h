#pragma once
// Basic types and constants of the AAX boundary.
#include <cstdint>

#include "AAX_Results.h"

typedef uint32_t AAX_CTypeID;
typedef uint8_t AAX_CBoolean;
typedef double AAX_CSampleRate;
/** A host parameter identifier: a NUL-terminated text. */
typedef const char* AAX_CParamID;

/** Builds a four-character identifier, first character in the most significant byte. */
constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5])
{
  return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}

/** Channel layout of a stem: the channel count is held in the low 16 bits. */
enum AAX_EStemFormat : uint32_t
{
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = 0xff9c0000,
};

constexpr int32_t AAX_STEM_FORMAT_CHANNEL_COUNT(uint32_t stemFormat)
{
  return stemFormat == AAX_eStemFormat_None ? 0 : static_cast<int32_t>(stemFormat & 0xffffu);
}

/** Where a parameter update comes from. */
enum AAX_EUpdateSource : int32_t
{
  AAX_eUpdateSource_Unspecified = 0,
  AAX_eUpdateSource_Parameter = 1,
  AAX_eUpdateSource_Chunk = 2,
  AAX_eUpdateSource_Delay = 3,
};

/** A point or size in view coordinates. */
struct AAX_Point
{
  float vert = 0.f;
  float horz = 0.f;
};

/** Identifier of the host-managed bypass parameter every effect publishes. */
inline constexpr const char* kAAX_ParamID_MasterBypass = "MasterBypassID";
