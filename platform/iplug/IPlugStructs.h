#pragma once
// Plain records of the framework: the configuration record, the instance
// record and the byte chunk that carries state.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace iplug
{
/** Everything a plug-in fixes at build time, handed to the framework by its constructor. */
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0;
  int uniqueID = 0;
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = 0;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
};

/** The instance record; the AAX format carries nothing in it. */
struct InstanceInfo
{
};

/** A growable little-endian byte buffer for state. */
class IByteChunk
{
public:
  IByteChunk() = default;

  template <class T>
  int Put(const T* pValue)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(pValue, static_cast<int>(sizeof(T)));
  }

  /** Reads a T at startPos; returns the position after it, or -1 if it does not fit. */
  template <class T>
  int Get(T* pValue, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(pValue, static_cast<int>(sizeof(T)), startPos);
  }

  int PutBytes(const void* pData, int size)
  {
    if (size <= 0) return Size();
    const size_t at = mBytes.size();
    mBytes.resize(at + static_cast<size_t>(size));
    std::memcpy(mBytes.data() + at, pData, static_cast<size_t>(size));
    return Size();
  }

  int GetBytes(void* pData, int size, int startPos) const
  {
    if (startPos < 0 || size < 0 || static_cast<int64_t>(startPos) + size > Size()) return -1;
    if (size > 0) std::memcpy(pData, mBytes.data() + startPos, static_cast<size_t>(size));
    return startPos + size;
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  int Resize(int newSize)
  {
    mBytes.resize(static_cast<size_t>(newSize > 0 ? newSize : 0), 0);
    return Size();
  }
  void Clear() { mBytes.clear(); }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }

private:
  std::vector<uint8_t> mBytes;
};
} // namespace iplug
