// A WAV output under 4 GiB is a plain WAV: rendered with the bypass, it has
// the very bytes that libsndfile's WAV writer gives the same samples.
#include <string>

#include "RenderFixture.h"

namespace
{
using namespace rendertest;

/** The file's bytes with the time stamp of a PEAK chunk (the second it was written) cleared. */
std::string WithoutPeakTime(std::string bytes)
{
  const size_t peak = bytes.find("PEAK");
  // "PEAK", chunk size, version, then the time stamp.
  if (peak != std::string::npos && peak + 16 <= bytes.size()) bytes.replace(peak + 12, 4, 4, '\0');
  return bytes;
}
} // namespace

TEST_F(RenderTest, AWavOutputHasPlainWavBytes)
{
  for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_FLOAT})
  {
    WriteAudio(Path("in.wav"), MakeSignal(format, 2, 48000, 30000));
    const Result r = Varnel({"render", Path("in.wav"), Path("out.wav"), "--bypass", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string in = ReadText(Path("in.wav")), out = ReadText(Path("out.wav"));
    ASSERT_EQ(out.substr(0, 4), "RIFF");
    EXPECT_EQ(WithoutPeakTime(out), WithoutPeakTime(in)) << std::hex << format;
  }
}
