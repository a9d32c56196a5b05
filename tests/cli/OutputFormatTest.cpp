// The container an output is written in: a WAV stays a plain WAV while its
// data fits the RIFF header's 32-bit sizes, and becomes RF64 beyond, which
// libsndfile writes back as RIFF if the render turns out shorter.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"

namespace
{
struct TempFolder
{
  TempFolder()
  {
    char pattern[] = "/tmp/varnel-cli-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};
} // namespace

// The largest WAV data that fits: frames x channels x bytes per sample at the limit keeps the
// format, one frame more becomes RF64 with the same encoding; other types never change.
TEST(OutputFormat, AWavBecomesRf64OnlyWhenItsDataWouldNotFit)
{
  struct Case
  {
    int format;
    int channels;
    int64_t bytesPerSample;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 4},  {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 3}, {SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE, 2, 8},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1},
  };
  for (const Case& c : cases)
  {
    const int64_t fits = cli::kMaxWavDataBytes / (c.channels * c.bytesPerSample);
    EXPECT_EQ(cli::FormatForLength(c.format, fits, c.channels), c.format) << std::hex << c.format;
    EXPECT_EQ(cli::FormatForLength(c.format, fits + 1, c.channels), SF_FORMAT_RF64 | (c.format & SF_FORMAT_SUBMASK))
      << std::hex << c.format;
  }
  EXPECT_LT(cli::kMaxWavDataBytes + 1024, int64_t{1} << 32) << "room for the header chunks";
  const int64_t hours = int64_t{48000} * 3600 * 10;
  for (int format : {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_W64 | SF_FORMAT_FLOAT, SF_FORMAT_CAF | SF_FORMAT_FLOAT,
                     SF_FORMAT_RF64 | SF_FORMAT_FLOAT})
    EXPECT_EQ(cli::FormatForLength(format, hours, 2), format) << std::hex << format;
}

// An output opened for more than 4 GiB is a valid file however much is written to it: here a
// short one, written back as RIFF by the RF64 writer, holding exactly the samples written.
TEST(OutputFormat, AnRf64OutputThatStaysSmallIsAValidFile)
{
  const TempFolder folder;
  const std::string path = folder.path + "/long.wav";
  std::vector<float> samples(2 * 3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
  {
    cli::AudioFileWriter writer;
    writer.Open(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, int64_t{1} << 30);
    EXPECT_EQ(writer.Format() & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    writer.Write(samples.data(), 3000);
    writer.Commit();
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, 3000);
  EXPECT_EQ(info.channels, 2);
  std::vector<float> back(samples.size());
  EXPECT_EQ(sf_readf_float(f, back.data(), 3000), 3000);
  sf_close(f);
  EXPECT_EQ(back, samples);
}
