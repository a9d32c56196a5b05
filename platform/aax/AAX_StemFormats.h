#pragma once
// Stem formats by channel count, and their printable names.
#include "AAX.h"

/** The stem format for a channel count; AAX_eStemFormat_None for a count without one. */
constexpr AAX_EStemFormat AAX_StemFormatForChannelCount(int channelCount)
{
  switch (channelCount)
  {
  case 1: return AAX_eStemFormat_Mono;
  case 2: return AAX_eStemFormat_Stereo;
  default: return AAX_eStemFormat_None;
  }
}

/** Printable name of a stem format: "Mono", "Stereo", "None" or "Unknown". */
constexpr const char* AAX_StemFormatName(uint32_t stemFormat)
{
  switch (stemFormat)
  {
  case AAX_eStemFormat_Mono: return "Mono";
  case AAX_eStemFormat_Stereo: return "Stereo";
  case AAX_eStemFormat_None: return "None";
  default: return "Unknown";
  }
}
