#pragma once
// The renderer's audio between the files and the instance: files are read and
// written in large batches of interleaved frames (few libsndfile calls, few
// system calls), the instance sees one buffer per channel, block by block.
#include <cstddef>
#include <vector>

#include "AudioFile.h"

namespace cli
{
/** Frames per libsndfile call. */
inline constexpr int kBatchFrames = 16384;

/** A file's frames handed out block by block, one buffer per channel; silence after its end. */
class PlanarInput
{
public:
  /** planes buffers (at least the file's channels; the others stay silent) for blocks of at most maxBlock. */
  PlanarInput(AudioFileReader& file, int planes, int maxBlock);

  /** Makes sure that n frames (at most maxBlock) from the current position are buffered, reading on if needed. */
  void Fill(int n);
  /** The buffered frames from the current position, one pointer per plane. */
  const float* const* Frames() const { return mPointers; }
  /** Moves the current position on by n frames. */
  void Advance(int n);

private:
  void Point();

  AudioFileReader& mFile;
  int mPlanes;
  size_t mCapacity;
  std::vector<float> mInterleaved;
  std::vector<float> mPlane[2];
  const float* mPointers[2] = {};
  size_t mStart = 0; // the current position
  size_t mEnd = 0;   // the end of what is buffered
  bool mFileEnded = false;
};

/** Frames a block at a time from the instance, written to a file in batches. */
class PlanarOutput
{
public:
  PlanarOutput(AudioFileWriter& file, int channels, int maxBlock);

  /** Room for n frames (at most maxBlock) after what is kept: one pointer per channel for the instance to fill. */
  float* const* Reserve(int n);
  /** Of the frames just rendered into the reserved room, drops the first `dropped` and keeps the `keep` after them. */
  void Keep(int dropped, int keep);
  /** Writes everything kept so far. */
  void Flush();

private:
  AudioFileWriter& mFile;
  int mChannels;
  size_t mCapacity;
  std::vector<float> mInterleaved;
  std::vector<float> mPlane[2];
  float* mPointers[2] = {};
  size_t mEnd = 0;
};
} // namespace cli
