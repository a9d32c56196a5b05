#pragma once
// The chunk record that host and plug-in exchange for a saved state.
#include <cstdint>
#include <vector>

#include "AAX.h"

struct AAX_SPlugInChunkHeader
{
  /** Number of valid bytes of data. */
  int32_t fSize = 0;
  int32_t fVersion = 0;
  AAX_CTypeID fManufacturerID = 0;
  AAX_CTypeID fProductID = 0;
  AAX_CTypeID fPlugInID = 0;
  AAX_CTypeID fChunkID = 0;
  char fName[32] = {};
};

struct AAX_SPlugInChunk : AAX_SPlugInChunkHeader
{
  /** The data; it may be larger than fSize, never read beyond min(fSize, its size). */
  std::vector<uint8_t> fData;

  /** Bytes that can be read safely: fSize, limited to the storage and to 0 from below. */
  int32_t ReadableSize() const
  {
    if (fSize <= 0) return 0;
    return fData.size() < static_cast<size_t>(fSize) ? static_cast<int32_t>(fData.size()) : fSize;
  }
};
