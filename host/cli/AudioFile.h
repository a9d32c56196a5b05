#pragma once
// Audio files for the command line, through libsndfile: reading any format it
// knows, and writing through a temporary file in the output's folder that is
// renamed over the output only once everything is written.
#include <sndfile.h>

#include <cstdint>
#include <string>

#include "ReplaceFile.h"

namespace cli
{
/** An input file opened for reading floats. */
class AudioFileReader
{
public:
  AudioFileReader() = default;
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  /** Opens path; on failure returns false with a message naming the file. Empty files fail. */
  bool Open(const std::string& path, std::string& error);

  int Channels() const { return mInfo.channels; }
  int SampleRate() const { return mInfo.samplerate; }
  int64_t Frames() const { return mInfo.frames; }
  int Format() const { return mInfo.format; }

  /** Reads up to nFrames interleaved frames; returns the frames read (0 at the end, -1 on a read error). */
  int64_t Read(float* interleaved, int64_t nFrames);

private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
};

/** An output written to a temporary file beside the target and renamed at Commit. */
class AudioFileWriter
{
public:
  AudioFileWriter() = default;
  ~AudioFileWriter(); // an uncommitted file is removed
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  /** Creates the temporary file for target with the given libsndfile format. */
  bool Open(const std::string& target, int format, int channels, int sampleRate, std::string& error);

  /** Writes interleaved frames; integer formats clip at full scale. Counts the clipped samples. */
  bool Write(const float* interleaved, int64_t nFrames, std::string& error);

  /** Closes the file and renames it over the target. */
  bool Commit(std::string& error);
  /** Closes and removes the temporary file; the target is left as it was. */
  void Abort();

  int64_t ClippedSamples() const { return mClipped; }
  const std::string& TemporaryPath() const { return mReplace.TemporaryPath(); }

private:
  ReplaceFile mReplace;
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  // Samples beyond these bounds do not fit the integer format and are clipped.
  bool mCountClips = false;
  double mClipHigh = 1.0;
  double mClipLow = -1.0;
  int64_t mClipped = 0;
};

/** Resolves a --format value (TYPE, TYPE:ENCODING or :ENCODING) against the input's format. */
bool ResolveOutputFormat(const std::string& formatText, int inputFormat, int channels, int sampleRate, int& format,
                         std::string& error);

/** The names --format accepts, for the help text. */
const char* FormatHelp();

/** "WAV, 32-bit float" and the like. */
std::string DescribeFormat(int format);
} // namespace cli
