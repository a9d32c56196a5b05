// Inputs that must not bring `varnel render` down: a state file without end,
// automation times far beyond the end, files that end before their header
// says, and sample rates at which the plug-in's filters cannot be tuned.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "SampleRates.h"

namespace
{
using namespace rendertest;

/** The first bytes of a file, as a file of its own. */
void CopyPrefix(const std::string& from, const std::string& to, size_t bytes)
{
  const std::string data = ReadText(from);
  std::ofstream(to, std::ios::binary) << data.substr(0, bytes);
}

/** The frames libsndfile reads from a file until its end or an error: what a render of it can hold. */
int64_t ReadableFrames(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  std::vector<float> buffer(4096 * static_cast<size_t>(info.channels));
  int64_t frames = 0;
  sf_count_t got;
  while ((got = sf_readf_float(f, buffer.data(), 4096)) > 0) frames += got;
  sf_close(f);
  return frames;
}
} // namespace

// A state file is read with a bound: a device without end, or a file past 64 KiB, is refused
// at once; a file of 64 KiB is read (and then judged by the plug-in).
TEST_F(RenderTest, AStateFileIsReadWithABound)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 1000));
  std::ofstream(Path("big.bin"), std::ios::binary) << std::string(64 * 1024 + 1, '\0');
  std::ofstream(Path("limit.bin"), std::ios::binary) << std::string(64 * 1024, '\0');
  struct Case
  {
    std::vector<std::string> command;
    std::string state;
    bool refused;
  } cases[] = {
      {{"render", Path("in.wav"), Path("out.wav")}, "/dev/zero", true},
      {{"render", Path("in.wav"), Path("out.wav")}, Path("big.bin"), true},
      {{"render", Path("in.wav"), Path("out.wav")}, Path("limit.bin"), false},
      {{"editor", "--screenshot", Path("view.png")}, "/dev/zero", true},
  };
  for (const Case& c : cases)
  {
    const Result r = Varnel(Join(c.command, {"--load-state", c.state}));
    const std::string label = c.command[0] + " " + c.state;
    if (c.refused)
    {
      EXPECT_EQ(r.status, 1) << label << ": " << r.err;
      EXPECT_NE(r.err.find("is larger than the limit of 64 KiB"), std::string::npos) << r.err;
      EXPECT_FALSE(Exists(Path("out.wav")) || Exists(Path("view.png"))) << label;
    }
    else
      EXPECT_EQ(r.err.find("larger than"), std::string::npos) << label << ": " << r.err;
    unlink(Path("out.wav").c_str());
  }
}

// An automation time beyond the end, however far, is warned about and ignored; a time that is
// no finite number is bad usage.
TEST_F(RenderTest, AutomationTimesBeyondTheEndOrNotFinite)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800));
  ASSERT_EQ(Varnel(Join({"render", Path("in.wav"), Path("plain.wav"), "--quiet"}, kCompress)).status, 0);
  const Audio plain = ReadAudio(Path("plain.wav"));
  for (const char* time : {"0.1", "10", "1e15", "1e300"})
  {
    const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--automate", std::string(time) + ":Power=0"}, kCompress));
    ASSERT_EQ(r.status, 0) << time << ": " << r.err;
    EXPECT_NE(r.err.find("lies beyond the end of the input; ignored"), std::string::npos) << time << ": " << r.err;
    EXPECT_TRUE(SameSamples(ReadAudio(Path("out.wav")).samples, plain.samples)) << time;
  }
  for (const char* time : {"inf", "-inf", "nan", "1e400", "0x1p2000"})
  {
    const Result r = Varnel({"render", Path("in.wav"), Path("bad.wav"), "--automate", std::string(time) + ":Power=0"});
    EXPECT_EQ(r.status, 2) << time << ": " << r.err;
    EXPECT_NE(r.err.find("SECONDS a finite number"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Path("bad.wav"))) << time;
  }
}

// A WAV whose data size runs past the end of the file, and a truncated FLAC, are rendered as
// far as they can be read, with a warning, as sox does.
TEST_F(RenderTest, AFileThatEndsEarlyIsRenderedAsFarAsItGoes)
{
  struct Case
  {
    int format;
    const char* name;
    size_t keptBytes;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "cut.wav", 30000},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "cut-float.wav", 50001},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "cut.flac", 60000},
  };
  for (const Case& c : cases)
  {
    const std::string whole = Path(std::string("whole-") + c.name);
    WriteAudio(whole, MakeSignal(c.format, 2, 48000, 48000, 0.9));
    CopyPrefix(whole, Path(c.name), c.keptBytes);
    const int64_t readable = ReadableFrames(Path(c.name));
    ASSERT_GT(readable, 1000) << c.name;
    ASSERT_LT(readable, 48000) << c.name;

    const Result r = Varnel({"render", Path(c.name), Path("out.wav"), "--format", "wav"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("warning: premature end of file: '" + Path(c.name) + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rendering what could be read"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAudio(Path("out.wav")).Frames(), readable) << c.name;
    char duration[32];
    std::snprintf(duration, sizeof duration, "rendered %.2f s", static_cast<double>(readable) / 48000.0);
    EXPECT_NE(r.out.find(duration), std::string::npos) << r.out;
  }
}

// The host offers the plug-in only rates at which all its filters are tuned below half the
// rate: a file below the lowest is refused with the supported range and nothing written, by
// the render and by the editor; at the lowest rate the output is finite.
TEST_F(RenderTest, SampleRatesBelowTheLowestAreRefused)
{
  const int lowest = cli::kLowestSampleRate;
  for (const int rate : {8000, lowest - 1})
  {
    WriteAudio(Path("low.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, 4000));
    const std::string range = "supports sample rates from " + std::to_string(lowest) + " Hz up";
    const Result r = Varnel({"render", Path("low.wav"), Path("out.wav")});
    EXPECT_EQ(r.status, 1) << rate << ": " << r.err;
    EXPECT_NE(r.err.find("is at " + std::to_string(rate) + " Hz; the plug-in " + range), std::string::npos) << r.err;
    const Result e = Varnel({"editor", "--screenshot", Path("view.png"), "--input", Path("low.wav")});
    EXPECT_EQ(e.status, 1) << rate << ": " << e.err;
    EXPECT_NE(e.err.find(range), std::string::npos) << e.err;
    const std::vector<std::string> expected = {"low.wav"};
    EXPECT_EQ(Files(), expected) << rate << ": nothing written";
  }
  for (const int rate : {lowest, lowest + 1})
  {
    WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, 4000, 1.0));
    const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--set", "HPF Int=750", "--set",
                                  "HPF Int/Ext=750", "--set", "Oversampling=1"},
                                 kCompress));
    ASSERT_EQ(r.status, 0) << rate << ": " << r.err;
    const Audio out = ReadAudio(Path("out.wav"));
    ASSERT_EQ(out.Frames(), 4000);
    for (float v : out.samples) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 8.0f) << rate << ": " << v;
  }
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, lowest, 4000));
  const Result e = Varnel({"editor", "--screenshot", Path("view.png"), "--input", Path("in.wav")});
  EXPECT_EQ(e.status, 0) << e.err;
}
