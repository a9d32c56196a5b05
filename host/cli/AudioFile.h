#pragma once
// Audio files for the command line, through libsndfile: reading any format it
// knows (and, as sox does, what can be read of one that ends early), and
// writing to an OutputFile: a temporary renamed over the target at the end,
// or a stream.
#include <sndfile.h>

#include <cstdint>
#include <string>

#include "OutputFile.h"

namespace cli
{
/** An input file read as interleaved floats. */
class AudioFileReader
{
public:
  AudioFileReader() = default;
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  /** Opens path; what names it in messages ("the input"). Fails for a missing, unreadable, empty or non-audio file. */
  void Open(const std::string& path, const std::string& what);

  const std::string& Path() const { return mPath; }
  int Channels() const { return mInfo.channels; }
  int SampleRate() const { return mInfo.samplerate; }
  int Format() const { return mInfo.format; }
  /** The frames the file holds as far as known: what its header gives, fewer once it turned out to end early. */
  int64_t Frames() const { return mInfo.frames; }

  /**
   * Reads up to nFrames interleaved frames; returns the frames read, 0 at the end. A file that ends before
   * its header said, or cannot be decoded further, ends there: Frames() becomes what was read and
   * PrematureEnd() says why.
   */
  int64_t Read(float* interleaved, int64_t nFrames);

  /** Why the file holds less than its header gives; empty while nothing is missing. */
  const std::string& PrematureEnd() const { return mPrematureEnd; }

private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
  std::string mPath;
  int64_t mFramesRead = 0;
  std::string mPrematureEnd;
};

/** An output file: a temporary beside the target renamed over it at Commit, or a stream written as it goes. */
class AudioFileWriter
{
public:
  AudioFileWriter() = default;
  ~AudioFileWriter(); // an uncommitted file is removed
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  /**
   * Opens target for the given libsndfile format; frames is the length to be written, which decides
   * whether a WAV needs the RF64 container. Fails for a format that cannot be written to a stream target.
   */
  void Open(const std::string& target, int format, int channels, int sampleRate, int64_t frames);

  /** Writes interleaved frames; integer formats clip at full scale. Counts the samples beyond full scale. */
  void Write(const float* interleaved, int64_t nFrames);
  /** Writes interleaved frames of which the caller counted beyondFullScale samples above FullScaleHigh or below FullScaleLow. */
  void Write(const float* interleaved, int64_t nFrames, int64_t beyondFullScale);

  /** A sample above this, or below FullScaleLow, does not fit the format's full scale. */
  float FullScaleHigh() const { return mHigh; }
  float FullScaleLow() const { return mLow; }

  /** Closes the file and puts it in place. */
  void Commit();
  /** Closes the file and removes the temporary; the target is left as it was. */
  void Abort();

  /** The libsndfile format actually written. */
  int Format() const { return mFormat; }
  /** Samples beyond full scale so far: clipped for an integer format, kept as they are for a floating one. */
  int64_t SamplesOverFullScale() const { return mOverFullScale; }
  bool Clips() const { return mClips; }
  const std::string& TemporaryPath() const { return mOutput.TemporaryPath(); }

private:
  OutputFile mOutput;
  SNDFILE* mFile = nullptr;
  int mFormat = 0;
  int mChannels = 0;
  bool mClips = false;
  // Samples beyond these bounds do not fit the format's full scale.
  float mHigh = 1.0f;
  float mLow = -1.0f;
  int64_t mOverFullScale = 0;
};

/** The largest data a RIFF WAV holds (its sizes are 32-bit), less room for its header chunks. */
inline constexpr int64_t kMaxWavDataBytes = 0xFFFFFFFFll - 64 * 1024;

/**
 * The format to write frames of audio in: a WAV (or WAVEX) whose data would not fit a RIFF
 * header becomes RF64, which libsndfile writes back as a RIFF file should it stay smaller after
 * all; every other format, and every WAV that fits, stays as it is.
 */
int FormatForLength(int format, int64_t frames, int channels);

/** Whether libsndfile can write format to a pipe (no seeking back to its header). */
bool CanStream(int format, int channels, int sampleRate);

/** Resolves a --format value (TYPE, TYPE:ENCODING or :ENCODING) against the input's format. */
int ResolveOutputFormat(const std::string& formatText, int inputFormat, int channels, int sampleRate);

/** The names --format accepts, for the help text. */
const char* FormatHelp();

/** "WAV, 32-bit float" and the like. */
std::string DescribeFormat(int format);
} // namespace cli
