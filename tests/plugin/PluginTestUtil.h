#pragma once
// Shared helpers of the plug-in tests: instances, the private copies as one
// list, and state blobs built byte by byte.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "VARNEL.h"

namespace plugtest
{
inline std::unique_ptr<VARNEL> MakeVarnel()
{
  return std::unique_ptr<VARNEL>(static_cast<VARNEL*>(iplug::MakePlug(iplug::InstanceInfo())));
}

/** Every private copy, as doubles, in a fixed order (the threshold maps with all six fields). */
inline std::vector<double> PrivateCopies(const VARNEL& p)
{
  std::vector<double> v;
  for (const RangeMap* map : {&p.thresholdMapInt, &p.thresholdMapIntExt})
    for (const std::atomic<double>* field : {&map->inValue, &map->inMin, &map->inMax, &map->outMin, &map->outMax, &map->outValue})
      v.push_back(field->load());
  for (const std::atomic<double>* d : {&p.ratioInt, &p.ratioIntExt, &p.attackMsInt, &p.attackMsIntExt, &p.releaseMsInt,
                                       &p.releaseMsIntExt, &p.makeUpGainInt, &p.makeUpGainIntExt, &p.inputGainInt,
                                       &p.inputGainIntExt, &p.mixInt, &p.mixIntExt, &p.oversamplingFactor, &p.hpfFreqInt,
                                       &p.hpfFreqIntExt})
    v.push_back(d->load());
  for (const std::atomic<int32_t>* i : {&p.powerOn, &p.externalSidechainOn, &p.vcaCodeInt, &p.fetCodeInt, &p.optoCodeInt,
                                        &p.vcaCodeIntExt, &p.fetCodeIntExt, &p.optoCodeIntExt, &p.oversamplingLatency})
    v.push_back(i->load());
  return v;
}

/** The private copies that the handler would give the slots' current values. */
inline std::vector<double> PrivateCopiesFromValues(const VARNEL& p)
{
  std::unique_ptr<VARNEL> fresh = MakeVarnel();
  for (int i = 0; i < kNumParams; ++i)
  {
    fresh->GetParam(i)->Set(p.GetParam(i)->Value());
    fresh->OnParamChange(i);
  }
  return PrivateCopies(*fresh);
}

/** A state blob assembled field by field. */
struct Blob
{
  std::vector<uint8_t> bytes;

  template <class T>
  Blob& Add(T value)
  {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
    return *this;
  }

  /** Editor fields, then one value per slot. */
  static Blob Make(int32_t width, int32_t height, float scale, const std::vector<double>& values)
  {
    Blob blob;
    blob.Add(width).Add(height).Add(scale);
    for (double value : values) blob.Add(value);
    return blob;
  }

  iplug::IByteChunk Chunk() const
  {
    iplug::IByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    return chunk;
  }
};

inline std::vector<double> DefaultValues()
{
  return {10, 10, 4, 4, 10, 10, 0.1, 0.1, 0, 0, 0, 0, 100, 100, 1, 0, 0, 0, 0, 0, 0, 0, 20, 20, 0, 0, 0};
}

/** Slot values, all different from the defaults and within their ranges. */
inline std::vector<double> OtherValues()
{
  return {-7.33, 2.5, 12.25, 1.5, 0.7, 33.3, 1.25, 0.05, -15, 15, 7.5, -3.2, 0, 42, 0, 1, 1, 1, 1, 1, 1, 1, 202.5, 750, 1, 0.25, 1};
}
} // namespace plugtest
