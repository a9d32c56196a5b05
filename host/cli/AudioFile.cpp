#include "AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli
{
namespace
{
std::string Quote(const std::string& path) { return "'" + path + "'"; }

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

bool IsFloatingEncoding(int subtype)
{
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS ||
         subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_I || subtype == SF_FORMAT_MPEG_LAYER_II ||
         subtype == SF_FORMAT_MPEG_LAYER_III;
}

} // namespace

AudioFileReader::~AudioFileReader()
{
  if (mFile) sf_close(mFile);
}

bool AudioFileReader::Open(const std::string& path, std::string& error)
{
  struct stat st{};
  if (stat(path.c_str(), &st) != 0)
  {
    error = "cannot open " + Quote(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode))
  {
    error = Quote(path) + " is a directory, not an audio file";
    return false;
  }
  if (access(path.c_str(), R_OK) != 0)
  {
    error = "cannot read " + Quote(path) + ": " + std::strerror(errno);
    return false;
  }
  if (st.st_size == 0)
  {
    error = Quote(path) + " is empty";
    return false;
  }
  mInfo = SF_INFO{};
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile)
  {
    error = Quote(path) + " is not an audio file that can be read: " + sf_strerror(nullptr);
    return false;
  }
  if (mInfo.frames <= 0)
  {
    error = Quote(path) + " holds no audio frames";
    return false;
  }
  if (mInfo.samplerate <= 0 || mInfo.channels <= 0)
  {
    error = Quote(path) + " has no valid sample rate or channel count";
    return false;
  }
  return true;
}

int64_t AudioFileReader::Read(float* interleaved, int64_t nFrames)
{
  const sf_count_t got = sf_readf_float(mFile, interleaved, nFrames);
  if (got < nFrames && sf_error(mFile) != SF_ERR_NO_ERROR) return -1;
  return got;
}

AudioFileWriter::~AudioFileWriter() { Abort(); }

bool AudioFileWriter::Open(const std::string& target, int format, int channels, int sampleRate, std::string& error)
{
  if (!mReplace.Create(target, "the output", error)) return false;
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  mFile = sf_open_fd(mReplace.Descriptor(), SFM_WRITE, &info, SF_TRUE);
  if (!mFile)
  {
    error = "cannot write " + DescribeFormat(format) + " to " + Quote(target) + ": " + sf_strerror(nullptr);
    close(mReplace.Descriptor());
    Abort();
    return false;
  }
  mChannels = channels;

  const int subtype = format & SF_FORMAT_SUBMASK;
  if (!IsFloatingEncoding(subtype))
  {
    // Integer samples clip at full scale instead of wrapping around.
    sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    mCountClips = true;
    const double scale = PcmFullScale(subtype);
    mClipHigh = scale > 0.0 ? (scale - 1.0) / scale : 1.0;
    mClipLow = -1.0;
  }
  return true;
}

bool AudioFileWriter::Write(const float* interleaved, int64_t nFrames, std::string& error)
{
  if (nFrames <= 0) return true;
  if (mCountClips)
  {
    const int n = static_cast<int>(nFrames) * mChannels; // a block: at most 65536 x 2
    const double high = mClipHigh, low = mClipLow;
    int clipped = 0;
    for (int i = 0; i < n; ++i)
    {
      const double v = interleaved[i];
      clipped += static_cast<int>(v > high) + static_cast<int>(v < low);
    }
    mClipped += clipped;
  }
  if (sf_writef_float(mFile, interleaved, nFrames) != nFrames)
  {
    error = "writing " + Quote(mReplace.Target()) + " failed: " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool AudioFileWriter::Commit(std::string& error)
{
  if (!mFile)
  {
    error = "no output file is open";
    return false;
  }
  const int closed = sf_close(mFile);
  mFile = nullptr;
  if (closed != 0)
  {
    error = "finishing " + Quote(mReplace.Target()) + " failed: " + sf_error_number(closed);
    Abort();
    return false;
  }
  return mReplace.Replace(error);
}

void AudioFileWriter::Abort()
{
  if (mFile)
  {
    sf_close(mFile);
    mFile = nullptr;
  }
  mReplace.Discard();
}

bool ResolveOutputFormat(const std::string& formatText, int inputFormat, int channels, int sampleRate, int& format,
                         std::string& error)
{
  const int inputType = inputFormat & SF_FORMAT_TYPEMASK;
  const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
  const int inputEndian = inputFormat & SF_FORMAT_ENDMASK;

  std::string typeName = formatText, encodingName;
  if (const size_t colon = formatText.find(':'); colon != std::string::npos)
  {
    typeName = formatText.substr(0, colon);
    encodingName = formatText.substr(colon + 1);
    if (encodingName.empty())
    {
      error = "--format '" + formatText + "': the encoding after ':' is missing";
      return false;
    }
  }

  int type = inputType;
  int endian = inputEndian;
  if (!typeName.empty())
  {
    const NamedFormat* t = Find(std::begin(kTypes), std::end(kTypes), typeName);
    if (!t)
    {
      error = "--format '" + formatText + "': unknown file type '" + typeName + "'; " + FormatHelp();
      return false;
    }
    if (t->value != inputType) endian = SF_ENDIAN_FILE;
    type = t->value;
  }

  if (!encodingName.empty())
  {
    const NamedFormat* e = Find(std::begin(kEncodings), std::end(kEncodings), encodingName);
    if (!e)
    {
      error = "--format '" + formatText + "': unknown encoding '" + encodingName + "'; " + FormatHelp();
      return false;
    }
    int encoding = e->value;
    // 8-bit WAV-family files hold unsigned samples.
    if (encoding == SF_FORMAT_PCM_S8 && !Check(type | encoding, channels, sampleRate) &&
        Check(type | SF_FORMAT_PCM_U8, channels, sampleRate))
      encoding = SF_FORMAT_PCM_U8;
    format = type | encoding | endian;
    if (!Check(format, channels, sampleRate))
    {
      error = "--format '" + formatText + "': " + DescribeFormat(type | encoding) + " cannot be written with " +
              std::to_string(channels) + " channel(s) at " + std::to_string(sampleRate) + " Hz";
      return false;
    }
    return true;
  }

  // Keep the input's encoding where the type allows it, else the closest usual one.
  for (int encoding : {inputEncoding, int{SF_FORMAT_PCM_24}, int{SF_FORMAT_PCM_16}, int{SF_FORMAT_VORBIS}})
  {
    format = type | encoding | endian;
    if (Check(format, channels, sampleRate)) return true;
  }
  error = formatText.empty() ? "the input's format (" + DescribeFormat(inputFormat) +
                             ") cannot be written; choose one with --format"
                       : "--format '" + formatText + "': no encoding of this type fits " + std::to_string(channels) +
                             " channel(s) at " + std::to_string(sampleRate) + " Hz";
  return false;
}

const char* FormatHelp()
{
  return "types: wav wavex rf64 w64 aiff caf au flac ogg; encodings: pcm8 pcm16 pcm24 pcm32 float double "
         "vorbis opus alaw ulaw";
}

std::string DescribeFormat(int format)
{
  return FormatInfoName(format & SF_FORMAT_TYPEMASK) + ", " + FormatInfoName(format & SF_FORMAT_SUBMASK);
}
} // namespace cli
