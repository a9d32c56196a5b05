#include "RenderStreams.h"

#include <algorithm>
#include <cstring>

#include "SampleLoops.h"

namespace cli
{
PlanarInput::PlanarInput(AudioFileReader& file, int planes, int maxBlock)
: mFile(file), mPlanes(planes), mCapacity(static_cast<size_t>(kBatchFrames) + static_cast<size_t>(maxBlock)),
  mInterleaved(mCapacity * static_cast<size_t>(file.Channels()))
{
  for (int c = 0; c < 2; ++c) mPlane[c].assign(mCapacity, 0.0f);
  Point();
}

void PlanarInput::Point()
{
  for (int c = 0; c < 2; ++c) mPointers[c] = mPlane[c].data() + mStart;
}

void PlanarInput::Fill(int n)
{
  if (mEnd - mStart >= static_cast<size_t>(n)) return;
  const size_t kept = mEnd - mStart;
  for (int c = 0; c < mPlanes; ++c)
    std::memmove(mPlane[c].data(), mPlane[c].data() + mStart, kept * sizeof(float));
  mStart = 0;
  mEnd = kept;

  size_t got = 0;
  const size_t room = mCapacity - mEnd;
  if (!mFileEnded)
  {
    got = static_cast<size_t>(mFile.Read(mInterleaved.data(), static_cast<int64_t>(room)));
    mFileEnded = got < room;
    const int channels = mFile.Channels();
    const float* from = mInterleaved.data();
    if (channels == 1)
      std::copy(from, from + got, mPlane[0].data() + mEnd);
    else
      Deinterleave(from, mPlane[0].data() + mEnd, mPlane[1].data() + mEnd, got);
  }
  // After the file's end the buffer holds silence.
  for (int c = 0; c < mPlanes; ++c) std::fill(mPlane[c].begin() + static_cast<std::ptrdiff_t>(mEnd + got), mPlane[c].end(), 0.0f);
  mEnd = mCapacity;
  Point();
}

void PlanarInput::Advance(int n)
{
  mStart += static_cast<size_t>(n);
  Point();
}

PlanarOutput::PlanarOutput(AudioFileWriter& file, int channels, int maxBlock)
: mFile(file), mChannels(channels), mCapacity(static_cast<size_t>(kBatchFrames) + static_cast<size_t>(maxBlock)),
  mInterleaved(mCapacity * static_cast<size_t>(channels))
{
  for (int c = 0; c < 2; ++c) mPlane[c].assign(mCapacity, 0.0f);
}

float* const* PlanarOutput::Reserve(int n)
{
  if (mEnd + static_cast<size_t>(n) > mCapacity) Flush();
  for (int c = 0; c < 2; ++c) mPointers[c] = mPlane[c].data() + mEnd;
  return mPointers;
}

void PlanarOutput::Keep(int dropped, int keep)
{
  if (keep <= 0) return;
  if (dropped > 0)
    for (int c = 0; c < mChannels; ++c)
      std::memmove(mPlane[c].data() + mEnd, mPlane[c].data() + mEnd + dropped, static_cast<size_t>(keep) * sizeof(float));
  mEnd += static_cast<size_t>(keep);
}

void PlanarOutput::Flush()
{
  if (mEnd == 0) return;
  float* to = mInterleaved.data();
  if (mChannels == 1)
    std::copy(mPlane[0].data(), mPlane[0].data() + mEnd, to);
  else
    Interleave(mPlane[0].data(), mPlane[1].data(), to, mEnd);
  mFile.Write(to, static_cast<int64_t>(mEnd));
  mEnd = 0;
}
} // namespace cli
