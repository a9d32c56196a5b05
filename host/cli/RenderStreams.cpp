/*
 * Moves audio between interleaved files and the separate channel planes a render call takes, in
 * batches larger than a block to save file calls. A block goes through Fill and Advance on the
 * input side, Reserve and Keep on the output side, and Flush ends the output. Stereo is copied
 * between planes and batch, while mono is used in place in the batch.
 */
#include "RenderStreams.h"

#include <algorithm>
#include <cstring>

#include "SampleLoops.h"

namespace cli
{
PlanarInput::PlanarInput(AudioFileReader& file, int planes, int maxBlock)
: mFile(file), mChannels(file.Channels()), mMaxBlock(std::max(maxBlock, 0)),
  mCapacity(static_cast<size_t>(kBatchFrames) + static_cast<size_t>(mMaxBlock)),
  mBatch(mCapacity * static_cast<size_t>(mChannels), 0.0f)
{
  const size_t block = static_cast<size_t>(mMaxBlock);
  if (mChannels == 2)
  {
    for (std::vector<float>& plane : mPlane) plane.assign(block, 0.0f);
    mPointers[0] = mPlane[0].data();
    mPointers[1] = mPlane[1].data();
  }
  else
  {
    if (planes > 1) mPlane[1].assign(block, 0.0f);
    mPointers[0] = mBatch.data();
    mPointers[1] = planes > 1 ? mPlane[1].data() : nullptr;
  }
}

// Moves the unread frames to the front and fills up the rest. Needs mStart no greater than mEnd,
// or the unsigned difference wraps, so Advance must not pass what Fill supplied.
void PlanarInput::ReadOn()
{
  const size_t channels = static_cast<size_t>(mChannels);
  const size_t kept = mEnd - mStart;
  std::memmove(mBatch.data(), mBatch.data() + mStart * channels, kept * channels * sizeof(float));
  mStart = 0;
  mEnd = kept;
  size_t got = 0;
  const size_t room = mCapacity - mEnd;
  if (!mFileEnded)
  {
    got = static_cast<size_t>(mFile.Read(mBatch.data() + mEnd * channels, static_cast<int64_t>(room)));
    // A short read counts as the end of the file, and it is not read again.
    mFileEnded = got < room;
  }
  // After the file's end the batch holds silence.
  if (got < room) std::fill(mBatch.begin() + static_cast<std::ptrdiff_t>((mEnd + got) * channels), mBatch.end(), 0.0f);
  mEnd = mCapacity;
}

void PlanarInput::Fill(int n)
{
  const size_t frames = static_cast<size_t>(std::clamp(n, 0, mMaxBlock));
  if (mEnd - mStart < frames) ReadOn();
  if (mChannels == 2)
    Deinterleave(mBatch.data() + 2 * mStart, mPlane[0].data(), mPlane[1].data(), frames);
  else
    mPointers[0] = mBatch.data() + mStart;
}

void PlanarInput::Advance(int n) { mStart += static_cast<size_t>(std::max(n, 0)); }

PlanarOutput::PlanarOutput(AudioFileWriter& file, int channels, int maxBlock)
: mFile(file), mChannels(channels), mCapacity(static_cast<size_t>(kBatchFrames) + static_cast<size_t>(maxBlock)),
  mBatch(mCapacity * static_cast<size_t>(channels))
{
  const size_t block = static_cast<size_t>(std::max(maxBlock, 0));
  if (mChannels == 2)
    for (std::vector<float>& plane : mPlane) plane.assign(block, 0.0f);
  else
    mPlane[1].assign(block, 0.0f);
  mPointers[0] = mChannels == 2 ? mPlane[0].data() : mBatch.data();
  mPointers[1] = mPlane[1].data();
}

// For mono the pointer leads into the batch itself, so a full batch is flushed first. The frames
// count only once Keep is called.
float* const* PlanarOutput::Reserve(int n)
{
  if (mEnd + static_cast<size_t>(std::max(n, 0)) > mCapacity) Flush();
  if (mChannels != 2) mPointers[0] = mBatch.data() + mEnd;
  return mPointers;
}

void PlanarOutput::Keep(int dropped, int keep)
{
  if (keep <= 0) return;
  const size_t from = static_cast<size_t>(std::max(dropped, 0));
  const size_t n = static_cast<size_t>(keep);
  float* to = mBatch.data() + mEnd * static_cast<size_t>(mChannels);
  const float high = mFile.FullScaleHigh(), low = mFile.FullScaleLow();
  if (mChannels == 2)
    mBeyondFullScale += InterleaveCountingBeyond(mPlane[0].data() + from, mPlane[1].data() + from, to, n, high, low);
  else
  {
    // With 64 of 512 frames dropped, the other 448 slide down over them; the ranges can overlap,
    // hence memmove.
    if (from > 0) std::memmove(to, to + from, n * sizeof(float));
    mBeyondFullScale += CountBeyond(to, n, high, low);
  }
  mEnd += n;
}

void PlanarOutput::Flush()
{
  if (mEnd == 0) return;
  mFile.Write(mBatch.data(), static_cast<int64_t>(mEnd), mBeyondFullScale);
  mEnd = 0;
  mBeyondFullScale = 0;
}
} // namespace cli
