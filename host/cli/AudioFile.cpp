/*
 * Reads and writes audio files as interleaved floats through libsndfile and works out the output
 * format from the user's text and the input. A reader is opened once and read until it returns 0;
 * a premature end is noted, not treated as a failure. A writer goes through Open, any number of
 * Write calls, then Commit; without Commit its destructor discards the output. ResolveOutputFormat
 * picks the format beforehand, and the writer's Open may still switch a long WAV to RF64. Problems
 * end in Fail or UsageError with a message for the user.
 */
#include "AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Command.h"
#include "Paths.h"
#include "SampleLoops.h"

namespace cli
{
namespace
{
struct NamedFormat
{
  const char* name;
  int value;
};

constexpr NamedFormat kTypes[] = {
    {"wav", SF_FORMAT_WAV},   {"wavex", SF_FORMAT_WAVEX}, {"rf64", SF_FORMAT_RF64}, {"w64", SF_FORMAT_W64},
    {"aiff", SF_FORMAT_AIFF}, {"caf", SF_FORMAT_CAF},     {"au", SF_FORMAT_AU},     {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG},
};

constexpr NamedFormat kEncodings[] = {
    {"pcm8", SF_FORMAT_PCM_S8}, {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24},
    {"pcm32", SF_FORMAT_PCM_32}, {"float", SF_FORMAT_FLOAT}, {"double", SF_FORMAT_DOUBLE},
    {"vorbis", SF_FORMAT_VORBIS}, {"opus", SF_FORMAT_OPUS},  {"alaw", SF_FORMAT_ALAW},
    {"ulaw", SF_FORMAT_ULAW},
};

const NamedFormat* Find(const NamedFormat* begin, const NamedFormat* end, const std::string& name)
{
  for (const NamedFormat* f = begin; f != end; ++f)
    if (name == f->name) return f;
  return nullptr;
}

// Asks libsndfile whether type, encoding, channel count and rate go together, without opening a
// file.
bool Check(int format, int channels, int sampleRate)
{
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) != 0;
}

std::string FormatInfoName(int format)
{
  SF_FORMAT_INFO info{};
  info.format = format;
  // A result other than 0 means libsndfile does not know the format.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) != 0 || !info.name) return "unknown";
  return info.name;
}

/** Full scale of a linear PCM encoding (2^(bits-1)), 0 for other encodings. */
double PcmFullScale(int subtype)
{
  switch (subtype)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 128.0;
    case SF_FORMAT_PCM_16: return 32768.0;
    case SF_FORMAT_PCM_24: return 8388608.0;
    case SF_FORMAT_PCM_32: return 2147483648.0;
    default: return 0.0;
  }
}

// Decides whether the writer clips. The lossy codecs count as floating because they have no
// largest integer code to clip at; A-law and mu-law do not, so they are clipped.
bool IsFloatingEncoding(int subtype)
{
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS ||
         subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_I || subtype == SF_FORMAT_MPEG_LAYER_II ||
         subtype == SF_FORMAT_MPEG_LAYER_III;
}

/** Bytes per sample of the encodings a WAV can hold; 8 (the largest) for any other. */
int64_t BytesPerSample(int subtype)
{
  switch (subtype)
  {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    // An estimate that is too large only makes FormatForLength move to RF64 sooner.
    default: return 8;
  }
}

/** Whether libsndfile's reading log says that a data chunk runs past the end of the file. */
bool DataRunsPastTheEnd(SNDFILE* file)
{
  std::vector<char> log(16384, '\0');
  // One byte less than the buffer is offered, so the last stays zero and the string searches below
  // always end.
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()) - 1);
  // It notes such a chunk as "data : <size in the header> (should be <size there is>)" (SSND for AIFF).
  for (const char* line = log.data(); *line;)
  {
    const char* end = std::strchr(line, '\n');
    const std::string text(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    if ((text.rfind("data", 0) == 0 || text.rfind("SSND", 0) == 0) && text.find("(should be") != std::string::npos)
      return true;
    if (!end) break;
    line = end + 1;
  }
  return false;
}

/** libsndfile's message about a file without its "Error : " and its full stop. */
std::string ErrorReason(SNDFILE* file)
{
  std::string text = sf_strerror(file);
  // The prefix is exactly 8 characters long.
  if (text.rfind("Error : ", 0) == 0) text.erase(0, 8);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string TypeNames(int channels, int sampleRate, bool streamableOnly)
{
  std::string names;
  for (const NamedFormat& t : kTypes)
  {
    // CanStream needs a complete format, so each type is tried with an encoding it commonly holds:
    // Vorbis for Ogg, 16-bit PCM for the others.
    const int encoding = t.value == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_16;
    if (streamableOnly && !CanStream(t.value | encoding, channels, sampleRate)) continue;
    names += (names.empty() ? "" : ", ") + std::string(t.name);
  }
  return names;
}
} // namespace

AudioFileReader::~AudioFileReader()
{
  if (mFile) sf_close(mFile);
}

void AudioFileReader::Open(const std::string& path, const std::string& what)
{
  mPath = path;
  struct stat st{};
  // The path is examined before libsndfile sees it, so that a missing file, a directory, a lack of
  // permission and an empty file each get a message of their own. The text in what names the
  // file's role.
  if (stat(path.c_str(), &st) != 0) Fail("cannot open " + what + " " + Quote(path) + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) Fail(what + " " + Quote(path) + " is a directory, not an audio file");
  if (access(path.c_str(), R_OK) != 0) Fail("cannot read " + what + " " + Quote(path) + ": " + std::strerror(errno));
  // Limited to regular files, because a size of 0 says nothing about what a pipe will deliver.
  if (S_ISREG(st.st_mode) && st.st_size == 0) Fail(what + " " + Quote(path) + " is empty");
  // libsndfile expects a cleared format field when it opens a file for reading.
  mInfo = SF_INFO{};
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile) Fail(what + " " + Quote(path) + " is not an audio file that can be read: " + sf_strerror(nullptr));
  if (mInfo.frames <= 0) Fail(what + " " + Quote(path) + " holds no audio frames");
  if (mInfo.samplerate <= 0 || mInfo.channels <= 0) Fail(what + " " + Quote(path) + " has no valid sample rate or channel count");
  // libsndfile shortens such a file to what is there; the header promised more.
  if (DataRunsPastTheEnd(mFile)) mPrematureEnd = "its header gives more audio than the file holds";
}

// Returns the frames delivered, 0 at the end. With 1000 frames in all and 900 read, a request for
// 256 is cut to 100. If only 60 of those arrive, the reason is kept in mPrematureEnd and the total
// becomes 960.
int64_t AudioFileReader::Read(float* interleaved, int64_t nFrames)
{
  if (nFrames <= 0 || mFramesRead >= mInfo.frames) return 0;
  if (nFrames > mInfo.frames - mFramesRead) nFrames = mInfo.frames - mFramesRead;
  const sf_count_t got = sf_readf_float(mFile, interleaved, nFrames);
  const int64_t frames = got > 0 ? got : 0;
  mFramesRead += frames;
  if (frames < nFrames)
  {
    mPrematureEnd = sf_error(mFile) != SF_ERR_NO_ERROR ? ErrorReason(mFile) : "the file ends early";
    // Lowering the total to what was read makes the next call return 0 without trying the file
    // again.
    mInfo.frames = mFramesRead;
  }
  return frames;
}

AudioFileWriter::~AudioFileWriter() { Abort(); }

// The order matters: the format is settled first, then libsndfile takes the descriptor, then
// clipping is set before any sample is written. The frame count is used only to choose between WAV
// and RF64.
void AudioFileWriter::Open(const std::string& target, int format, int channels, int sampleRate, int64_t frames)
{
  const OutputPath path = ResolveOutputPath(target, "the output");
  const auto failNotStreamable = [&] {
    Fail(DescribeFormat(format) + " needs a seekable file and " + Quote(target) + " is " + path.KindText() +
         " that cannot seek; write to a regular file, or choose a type that streams (--format " +
         TypeNames(channels, sampleRate, true) + ")");
  };
  // Known before opening, so that a FIFO's reader is not made to wait for nothing.
  if (path.IsPipe() && !CanStream(format, channels, sampleRate)) failNotStreamable();
  mOutput.Open(path, "the output");
  // Asked again after opening, because only the open descriptor shows whether the output can seek.
  if (!mOutput.Seekable() && !CanStream(format, channels, sampleRate))
  {
    // libsndfile does not own the descriptor yet, so it is closed by hand before the output is
    // discarded.
    close(mOutput.Descriptor());
    mOutput.Discard();
    failNotStreamable();
  }
  // Only a seekable output may change type here; a stream keeps the format that was asked for.
  if (mOutput.Seekable()) format = FormatForLength(format, frames, channels);
  // RF64 may have been chosen just above and not by the user, so its fit with the encoding still
  // has to be checked.
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 && !Check(format, channels, sampleRate))
  {
    close(mOutput.Descriptor());
    mOutput.Discard();
    Fail("the output needs more than a WAV's 4 GiB and " + DescribeFormat(format) +
         " cannot hold this encoding; choose --format w64 or caf");
  }

  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  // SF_TRUE hands the descriptor over: from here on sf_close closes it.
  mFile = sf_open_fd(mOutput.Descriptor(), SFM_WRITE, &info, SF_TRUE);
  if (!mFile)
  {
    const std::string reason = sf_strerror(nullptr);
    close(mOutput.Descriptor());
    Abort();
    Fail("cannot write " + DescribeFormat(format) + " to " + Quote(target) + ": " + reason);
  }
  // Lets libsndfile finish the file as a plain WAV if the data turns out to fit one; it has to be
  // set before any audio is written.
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) sf_command(mFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  mFormat = format;
  mChannels = channels;

  const int subtype = format & SF_FORMAT_SUBMASK;
  mClips = !IsFloatingEncoding(subtype);
  if (mClips)
  {
    // Integer samples clip at full scale instead of wrapping around.
    sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The largest code is (scale - 1) / scale of full scale; a float compares above it exactly when it lies
    // above the largest float not beyond it.
    const double scale = PcmFullScale(subtype);
    // For 16 bits this is 32767 / 32768, about 0.99997. Encodings without a PCM scale, such as
    // A-law, use 1.0.
    const double high = scale > 0.0 ? (scale - 1.0) / scale : 1.0;
    mHigh = static_cast<float>(high);
    // For 32 bits the conversion to float rounds up to 1.0, so the limit steps down to the next
    // float, about 0.99999994. The limits for 16 and 24 bits are exact in a float and stay.
    if (mHigh > high) mHigh = std::nextafter(mHigh, 0.0f);
  }
}

void AudioFileWriter::Write(const float* interleaved, int64_t nFrames)
{
  if (nFrames <= 0) return;
  // The count covers samples, not frames: 512 stereo frames are 1024 samples. A caller that
  // already has the count uses the other overload and saves this pass.
  Write(interleaved, nFrames, CountBeyond(interleaved, static_cast<size_t>(nFrames * mChannels), mHigh, mLow));
}

void AudioFileWriter::Write(const float* interleaved, int64_t nFrames, int64_t beyondFullScale)
{
  if (nFrames <= 0) return;
  mOverFullScale += beyondFullScale;
  // libsndfile returns the number of frames written, so any smaller number is a failure.
  if (sf_writef_float(mFile, interleaved, nFrames) != nFrames)
    Fail("writing " + Quote(mOutput.Path().given) + " failed: " + sf_strerror(mFile));
}

void AudioFileWriter::Commit()
{
  if (!mFile) Fail("no output file is open");
  // Closing writes the final header, so it must succeed before the output is committed.
  const int closed = sf_close(mFile);
  // Cleared even when closing failed, since Abort below would otherwise close the same handle
  // again.
  mFile = nullptr;
  if (closed != 0)
  {
    Abort();
    // The handle is gone, so the message comes from the error number and not from the file.
    Fail("finishing " + Quote(mOutput.Path().given) + " failed: " + sf_error_number(closed));
  }
  mOutput.Commit();
}

void AudioFileWriter::Abort()
{
  // The file is closed before its output is discarded. After a failed Commit or an earlier Abort
  // the handle is null and this step is skipped.
  if (mFile)
  {
    sf_close(mFile);
    mFile = nullptr;
  }
  mOutput.Discard();
}

// Switches WAV and WAVEX to RF64 when the audio data would pass the WAV limit, keeping encoding
// and byte order; other types come back unchanged.
int FormatForLength(int format, int64_t frames, int channels)
{
  const int type = format & SF_FORMAT_TYPEMASK;
  if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) return format;
  const int subtype = format & SF_FORMAT_SUBMASK;
  const int64_t samples = frames * channels;
  // Dividing the limit avoids multiplying samples by bytes. For stereo 24-bit audio, 1000 frames
  // are 2000 samples, compared with a third of the limit; a length exactly at the limit stays WAV.
  if (samples <= kMaxWavDataBytes / BytesPerSample(subtype)) return format;
  return SF_FORMAT_RF64 | subtype | (format & SF_FORMAT_ENDMASK);
}

// Finds out by trying: it opens the format for writing on a real pipe and sees whether libsndfile
// accepts it. If no pipe can be made, the answer is false.
bool CanStream(int format, int channels, int sampleRate)
{
  int ends[2];
  if (pipe(ends) != 0) return false;
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  // A header is all that reaches the pipe, well within what it buffers.
  SNDFILE* file = sf_open_fd(ends[1], SFM_WRITE, &info, SF_FALSE);
  // The read end is still open here, because writing to a pipe without a reader would raise
  // SIGPIPE. SF_FALSE above left both ends for this function to close.
  if (file) sf_close(file);
  close(ends[0]);
  close(ends[1]);
  return file != nullptr;
}

// The text is TYPE, TYPE:ENCODING, :ENCODING or empty, and a missing part comes from the input. So
// ":pcm16" keeps the input's file type, "flac" keeps its encoding where FLAC can hold it, and
// "wav:float" sets both.
int ResolveOutputFormat(const std::string& formatText, int inputFormat, int channels, int sampleRate)
{
  const int inputType = inputFormat & SF_FORMAT_TYPEMASK;
  const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
  const int inputEndian = inputFormat & SF_FORMAT_ENDMASK;
  const std::string option = "--format '" + formatText + "': ";

  std::string typeName = formatText, encodingName;
  if (const size_t colon = formatText.find(':'); colon != std::string::npos)
  {
    typeName = formatText.substr(0, colon);
    encodingName = formatText.substr(colon + 1);
    if (encodingName.empty()) UsageError(option + "the encoding after ':' is missing");
  }

  int type = inputType;
  int endian = inputEndian;
  if (!typeName.empty())
  {
    const NamedFormat* t = Find(std::begin(kTypes), std::end(kTypes), typeName);
    if (!t) UsageError(option + "unknown file type '" + typeName + "'; " + FormatHelp());
    // The input's byte order is kept only within the same type; a different type gets its own
    // default.
    if (t->value != inputType) endian = SF_ENDIAN_FILE;
    type = t->value;
  }

  if (!encodingName.empty())
  {
    const NamedFormat* e = Find(std::begin(kEncodings), std::end(kEncodings), encodingName);
    if (!e) UsageError(option + "unknown encoding '" + encodingName + "'; " + FormatHelp());
    // An encoding that was named is used or refused, not replaced by another kind. The one
    // adjustment is signedness: "wav:pcm8" becomes unsigned, while "aiff:pcm8" stays signed.
    int encoding = e->value;
    // 8-bit WAV-family files hold unsigned samples.
    if (encoding == SF_FORMAT_PCM_S8 && !Check(type | encoding, channels, sampleRate) &&
        Check(type | SF_FORMAT_PCM_U8, channels, sampleRate))
      encoding = SF_FORMAT_PCM_U8;
    const int format = type | encoding | endian;
    if (!Check(format, channels, sampleRate))
      UsageError(option + DescribeFormat(type | encoding) + " cannot be written with " + std::to_string(channels) +
                 " channel(s) at " + std::to_string(sampleRate) + " Hz");
    return format;
  }

  // Keep the input's encoding where the type allows it, else the closest usual one.
  for (int encoding : {inputEncoding, int{SF_FORMAT_PCM_24}, int{SF_FORMAT_PCM_16}, int{SF_FORMAT_VORBIS}})
  {
    // The first fit wins: a float WAV sent to "flac" becomes 24-bit PCM, and PCM input sent to
    // "ogg" falls through to Vorbis.
    const int format = type | encoding | endian;
    if (Check(format, channels, sampleRate)) return format;
  }
  // With no format text the user made no mistake in an option, so this is a failure and not a
  // usage error.
  if (formatText.empty())
    Fail("the input's format (" + DescribeFormat(inputFormat) + ") cannot be written; choose one with --format");
  UsageError(option + "no encoding of this type fits " + std::to_string(channels) + " channel(s) at " +
             std::to_string(sampleRate) + " Hz");
}

// This text repeats the names in kTypes and kEncodings by hand, so a change to either table must
// be made here too.
const char* FormatHelp()
{
  return "types: wav wavex rf64 w64 aiff caf au flac ogg; encodings: pcm8 pcm16 pcm24 pcm32 float double "
         "vorbis opus alaw ulaw";
}

std::string DescribeFormat(int format)
{
  // Type and encoding are looked up separately because libsndfile describes one at a time; the
  // byte order is left out.
  return FormatInfoName(format & SF_FORMAT_TYPEMASK) + ", " + FormatInfoName(format & SF_FORMAT_SUBMASK);
}
} // namespace cli
