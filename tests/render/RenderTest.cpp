// `varnel render` and `varnel params`, run as a user runs them: the built
// binary in a subprocess, on small files that each test makes with libsndfile;
// and the plug-in bundle through which every command makes its instance.
#include <cairo.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LinkedInstance.h"
#include "IPlugAAX.h"
#include "RenderFixture.h"

namespace
{
using namespace rendertest;

using Settings = std::vector<std::pair<std::string, double>>;

/**
 * The same render in this process: one instance through the host road, same block size, one
 * buffer per channel; the key (if any) with silence after its end; the latency reported after the
 * first block dropped from the start of the output and made up with silence after the input's end.
 */
std::vector<float> RenderInProcess(const Audio& in, const Settings& settings, int block, const Audio* key = nullptr)
{
  testsupport::LinkedInstance instance;
  instance.Initialize(in.channels == 1 ? host::Layout::kMono : host::Layout::kStereo, in.rate, key != nullptr);
  for (const auto& [name, value] : settings) instance.SetValue(name, value);
  const int64_t frames = in.Frames();
  std::vector<float> out(in.samples.size());
  std::vector<float> pin[2], pout[2], pkey(static_cast<size_t>(block), 0.0f);
  for (int c = 0; c < 2; ++c)
  {
    pin[c].assign(static_cast<size_t>(block), 0.0f);
    pout[c].assign(static_cast<size_t>(block), 0.0f);
  }
  int64_t latency = 0;
  for (int64_t start = 0; start < frames + latency; start += block)
  {
    const int n = static_cast<int>(std::min<int64_t>(block, frames + latency - start));
    for (int i = 0; i < n; ++i)
    {
      const int64_t frame = start + i;
      for (int c = 0; c < in.channels; ++c)
        pin[c][i] = frame < frames ? in.samples[static_cast<size_t>(frame * in.channels + c)] : 0.0f;
      if (key) pkey[i] = frame < key->Frames() ? key->samples[static_cast<size_t>(frame)] : 0.0f;
    }
    const float* ip[2] = {pin[0].data(), pin[1].data()};
    float* op[2] = {pout[0].data(), pout[1].data()};
    instance.Render(ip, key ? pkey.data() : nullptr, op, n);
    if (start == 0) latency = instance.ReportedLatency();
    for (int i = 0; i < n; ++i)
    {
      const int64_t frame = start + i - latency;
      if (frame < 0 || frame >= frames) continue;
      for (int c = 0; c < in.channels; ++c) out[static_cast<size_t>(frame * in.channels + c)] = pout[c][i];
    }
  }
  return out;
}

std::vector<std::string> SetOptions(const Settings& settings)
{
  std::vector<std::string> options;
  for (const auto& [name, value] : settings)
  {
    std::ostringstream text;
    text << name << "=" << value;
    options.insert(options.end(), {"--set", text.str()});
  }
  return options;
}
} // namespace

// Each format in, rendered with the bypass: the same type, encoding, rate, channels and
// length out, and for linear encodings the very samples.
TEST_F(RenderTest, FormatRoundTrips)
{
  struct Case
  {
    int format;
    int channels;
    bool exact;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},   {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, true},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},    {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true},  {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, true},
      {SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1, true},    {SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 2, true},
      {SF_FORMAT_AU | SF_FORMAT_PCM_32, 1, true},   {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, false},
  };
  for (const Case& c : cases)
  {
    const Audio in = MakeSignal(c.format, c.channels, 44100, 5000);
    WriteAudio(Path("in"), in);
    const Audio stored = ReadAudio(Path("in"));
    const Result r = Varnel({"render", Path("in"), Path("out"), "--bypass", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "--quiet";
    const Audio out = ReadAudio(Path("out"));
    EXPECT_EQ(out.format, stored.format) << std::hex << c.format;
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.rate, 44100);
    if (c.format != (SF_FORMAT_OGG | SF_FORMAT_VORBIS)) { EXPECT_EQ(out.Frames(), 5000); }
    if (c.exact) { EXPECT_TRUE(SameSamples(out.samples, stored.samples)) << std::hex << c.format; }
  }
}

// A 32-bit float WAV gives a 32-bit float WAV whose samples are exactly the framework's 32-bit
// conversion of the plug-in's outputs, for any block size.
TEST_F(RenderTest, FloatOutputIsExactlyThePluginOutput)
{
  const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 12000);
  WriteAudio(Path("in.wav"), in);
  const Settings settings = {
      {"VCA Internal", 1}, {"Threshold Int", -15}, {"FET Int/Ext", 1}, {"Opto Int/Ext", 1}, {"Threshold Int/Ext", -10}};
  for (const int block : {512, 100, 1})
  {
    const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--block", std::to_string(block)}, kCompress));
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio out = ReadAudio(Path("out.wav"));
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_TRUE(SameSamples(out.samples, RenderInProcess(in, settings, block))) << "block " << block;
    EXPECT_NE(out.samples, in.samples);
  }
}

// A file longer than the renderer's read and write batches is rendered as one stream: mono or
// stereo, blocks that do and do not divide a batch, the latency compensated (the first block's
// output partly dropped) and a side-chain that ends before the input.
TEST_F(RenderTest, FilesLongerThanABatchRenderAsOneStream)
{
  struct Case
  {
    int channels;
    int block;
    bool oversampled; // 64 frames of latency
    bool keyed;
  } cases[] = {{2, 700, false, false}, {1, 700, true, false}, {2, 1, true, false}, {2, 513, true, true}, {1, 512, false, true}};
  const Audio key = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 30000, 1.0, 2);
  WriteAudio(Path("key.wav"), key);
  for (const Case& c : cases)
  {
    const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.channels, 48000, 40000);
    WriteAudio(Path("in.wav"), in);
    const Settings settings = {{"VCA Internal", 1},      {"Threshold Int", -15},
                               {"FET Int/Ext", 1},       {"Threshold Int/Ext", -20},
                               {"Oversampling", c.oversampled ? 1.0 : 0.0}, {"External Sidechain", c.keyed ? 1.0 : 0.0}};
    std::vector<std::string> args = {"render", Path("in.wav"), Path("out.wav"), "--quiet", "--block", std::to_string(c.block)};
    if (c.keyed) args.insert(args.end(), {"--sidechain", Path("key.wav")});
    const Result r = Varnel(Join(args, SetOptions(settings)));
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio out = ReadAudio(Path("out.wav"));
    ASSERT_EQ(out.channels, c.channels);
    EXPECT_TRUE(SameSamples(out.samples, RenderInProcess(in, settings, c.block, c.keyed ? &key : nullptr)))
      << c.channels << " channel(s), block " << c.block << (c.oversampled ? ", oversampled" : "")
      << (c.keyed ? ", keyed" : "");
  }
}

// --format changes the type and/or the encoding; bad values are usage errors.
TEST_F(RenderTest, FormatOption)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 2000));
  struct Case
  {
    const char* value;
    int status;
    int expected;
  } cases[] = {
      {"flac:pcm16", 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, {":pcm24", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"aiff", 0, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},        {"flac", 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"wav:pcm8", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},    {"mp9", 2, 0},
      {"wav:pcm12", 2, 0},                                  {"flac:float", 2, 0},
      {"wav:", 2, 0},
  };
  for (const Case& c : cases)
  {
    unlink(Path("out").c_str());
    const Result r = Varnel({"render", Path("in.wav"), Path("out"), "--quiet", "--format", c.value});
    EXPECT_EQ(r.status, c.status) << c.value << ": " << r.err;
    if (c.status == 0) { EXPECT_EQ(ReadAudio(Path("out")).format, c.expected) << c.value; }
    else
    {
      EXPECT_FALSE(Exists(Path("out"))) << c.value;
      EXPECT_NE(r.err.find("--format"), std::string::npos) << r.err;
    }
  }
}

// Integer formats clip at full scale instead of wrapping; the summary counts the clipped samples.
TEST_F(RenderTest, IntegerOutputClipsAndCounts)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4800, 3.0));
  const Result r = Varnel({"render", Path("in.wav"), Path("out.wav"), "--format", ":pcm16", "--set", "Make-Up Int=15",
                           "--set", "VCA Internal=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Result f = Varnel({"render", Path("in.wav"), Path("float.wav"), "--quiet", "--set", "Make-Up Int=15", "--set", "VCA Internal=1"});
  ASSERT_EQ(f.status, 0) << f.err;
  const Audio pcm = ReadAudio(Path("out.wav")), full = ReadAudio(Path("float.wav"));
  ASSERT_EQ(pcm.samples.size(), full.samples.size());
  int64_t over = 0;
  for (size_t i = 0; i < full.samples.size(); ++i)
  {
    if (full.samples[i] > 1.0f) { EXPECT_EQ(pcm.samples[i], 32767.0f / 32768.0f) << i; }
    if (full.samples[i] < -1.0f) { EXPECT_EQ(pcm.samples[i], -1.0f) << i; }
    over += full.samples[i] > 32767.0f / 32768.0f || full.samples[i] < -1.0f;
  }
  ASSERT_GT(over, 100);
  EXPECT_NE(r.out.find(std::to_string(over) + " samples clipped"), std::string::npos) << r.out;
}

// A state saved after one render and loaded into another gives the same settings, and is the
// instance's chunk data.
TEST_F(RenderTest, StateSaveAndLoad)
{
  const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 6000);
  WriteAudio(Path("in.wav"), in);
  const Result a = Varnel(Join({"render", Path("in.wav"), Path("a.wav"), "--quiet", "--save-state", Path("state.bin")}, kCompress));
  ASSERT_EQ(a.status, 0) << a.err;
  const Result b = Varnel({"render", Path("in.wav"), Path("b.wav"), "--quiet", "--load-state", Path("state.bin")});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(SameSamples(ReadAudio(Path("a.wav")).samples, ReadAudio(Path("b.wav")).samples));

  testsupport::LinkedInstance instance;
  instance.Initialize(host::Layout::kStereo, 48000.0);
  const std::string saved = ReadText(Path("state.bin"));
  instance.SetChunk(std::vector<uint8_t>(saved.begin(), saved.end()));
  EXPECT_EQ(instance.GetValue("Threshold Int/Ext"), -10.0);
  EXPECT_EQ(instance.GetValue("FET Int/Ext"), 1.0);
  const std::vector<uint8_t> again = instance.GetChunk();
  EXPECT_EQ(std::string(again.begin(), again.end()), saved);

  // --set applies after the loaded state.
  const Result c = Varnel({"render", Path("in.wav"), Path("c.wav"), "--quiet", "--load-state", Path("state.bin"), "--set", "Power=0"});
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_TRUE(SameSamples(ReadAudio(Path("c.wav")).samples, ReadAudio(Path("in.wav")).samples));
}

// An automated change lands on its exact frame, whatever the block size.
TEST_F(RenderTest, AutomationAtAnExactFrame)
{
  const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000);
  WriteAudio(Path("in.wav"), in);
  const Audio stored = ReadAudio(Path("in.wav"));
  // 0.5 s at 48 kHz is frame 24000, inside a block of 512 (46 x 512 = 23552).
  const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--automate", "0.5:Power=0",
                                "--automate", "0.75:Power=1", "--meters", Path("m.csv")},
                               kCompress));
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio out = ReadAudio(Path("out.wav"));
  ASSERT_EQ(out.Frames(), 48000);
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_NE(out.samples[23999 * 2 + c], stored.samples[23999 * 2 + c]) << "processed up to frame 23999";
    for (int i = 24000; i < 36000; ++i) ASSERT_EQ(out.samples[i * 2 + c], stored.samples[i * 2 + c]) << i;
    EXPECT_NE(out.samples[36000 * 2 + c], stored.samples[36000 * 2 + c]) << "processing again from frame 36000";
  }
  const std::string csv = ReadText(Path("m.csv"));
  EXPECT_EQ(csv.rfind("block,start_frame,frames,meter_int,meter_int_ext,latency\n", 0), 0u);
  EXPECT_NE(csv.find(",23552,448,"), std::string::npos) << "the block is split at frame 24000";
  EXPECT_NE(csv.find(",24000,512,"), std::string::npos);
  EXPECT_NE(csv.find(",36000,"), std::string::npos);
}

// The meter CSV: one row per block with 17 significant digits; Power off gives 0.
TEST_F(RenderTest, MetersCsv)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1000));
  const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--block", "300", "--meters", Path("m.csv"),
                                "--set", "Oversampling=1"},
                               kCompress));
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream csv(ReadText(Path("m.csv")));
  std::string line;
  std::getline(csv, line);
  std::vector<std::string> rows;
  while (std::getline(csv, line)) rows.push_back(line);
  // 1000 frames plus the 64 of latency, in blocks of 300.
  ASSERT_EQ(rows.size(), 4u);
  long block, start, frames, latency;
  double meterInt, meterIntExt;
  ASSERT_EQ(std::sscanf(rows[1].c_str(), "%ld,%ld,%ld,%lf,%lf,%ld", &block, &start, &frames, &meterInt, &meterIntExt, &latency), 6);
  EXPECT_EQ(block, 1);
  EXPECT_EQ(start, 300);
  EXPECT_EQ(frames, 300);
  EXPECT_EQ(latency, 64);
  EXPECT_GT(meterInt, 0.0);
  EXPECT_LT(meterInt, 1.0);
  const std::string value = rows[1].substr(rows[1].find(',', rows[1].find(',', rows[1].find(',') + 1) + 1) + 1);
  EXPECT_GE(value.find(','), 17u) << "17 significant digits: " << value;
  EXPECT_EQ(rows[3].substr(0, rows[3].find(',', rows[3].find(',') + 1)), "3,900");
}

// The latency reported after the first block is compensated: the output is the raw stream
// moved 64 frames earlier, at the input's length.
TEST_F(RenderTest, LatencyCompensation)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 3000));
  const std::vector<std::string> over = {"--set", "Oversampling=1", "--quiet"};
  ASSERT_EQ(Varnel(Join({"render", Path("in.wav"), Path("aligned.wav")}, over)).status, 0);
  ASSERT_EQ(Varnel(Join({"render", Path("in.wav"), Path("raw.wav"), "--no-latency-compensation"}, over)).status, 0);
  const Audio aligned = ReadAudio(Path("aligned.wav")), raw = ReadAudio(Path("raw.wav"));
  ASSERT_EQ(aligned.Frames(), 3000);
  ASSERT_EQ(raw.Frames(), 3000);
  for (int i = 0; i + 64 < 3000; ++i)
    for (int c = 0; c < 2; ++c) ASSERT_EQ(aligned.samples[i * 2 + c], raw.samples[(i + 64) * 2 + c]) << i;

  // A later change is only reported.
  const Result r = Varnel({"render", Path("in.wav"), Path("late.wav"), "--quiet", "--automate", "0.02:Oversampling=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: the latency changed from 0 to 64"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAudio(Path("late.wav")).Frames(), 3000);
}

// The side-chain: 1 channel at the input's rate; silence after its end.
TEST_F(RenderTest, SideChain)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600, 0.01));
  WriteAudio(Path("key.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4800, 1.0, 2));
  const std::vector<std::string> keyed = {"--quiet", "--set", "External Sidechain=1", "--set", "VCA Int/Ext=1",
                                          "--set", "Threshold Int/Ext=-20", "--meters", Path("m.csv")};
  Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--sidechain", Path("key.wav")}, keyed));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string withKey = ReadText(Path("m.csv"));
  r = Varnel(Join({"render", Path("in.wav"), Path("plain.wav")}, keyed));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAudio(Path("out.wav")).samples, ReadAudio(Path("plain.wav")).samples) << "the key compresses";
  EXPECT_NE(withKey, ReadText(Path("m.csv")));

  WriteAudio(Path("key44.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 4800));
  WriteAudio(Path("key2.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800));
  for (const char* bad : {"key44.wav", "key2.wav", "none.wav"})
  {
    r = Varnel({"render", Path("in.wav"), Path("bad.wav"), "--sidechain", Path(bad)});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find("side-chain"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Path("bad.wav")));
  }
}

// Every failure: one clear message on stderr, a non-zero status, no output, an existing
// OUTPUT untouched and no temporary left behind.
TEST_F(RenderTest, ErrorPaths)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 1000));
  WriteAudio(Path("three.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 48000, 1000));
  WriteAudio(Path("silent.wav"), Audio{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, {}});
  std::ofstream(Path("text.wav")) << "this is not audio\n";
  std::ofstream(Path("empty.wav")).close();
  mkdir(Path("folder").c_str(), 0755);
  struct Case
  {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{Path("missing.wav")}, 1, "No such file"},
      {{Path("folder")}, 1, "directory"},
      {{Path("text.wav")}, 1, "not an audio file"},
      {{Path("empty.wav")}, 1, "empty"},
      {{Path("silent.wav")}, 1, "no audio frames"},
      {{Path("three.wav")}, 1, "3 channels"},
      {{Path("in.wav"), "--set", "Treshold Int=3"}, 2, "\"Threshold Int\" (1)"},
      {{Path("in.wav"), "--set", "Threshold Int=loud"}, 2, "not a number"},
      {{Path("in.wav"), "--set", "Threshold Int"}, 2, "NAME=VALUE"},
      {{Path("in.wav"), "--automate", "x:Power=0"}, 2, "SECONDS"},
      {{Path("in.wav"), "--automate", "-1:Power=0"}, 2, "SECONDS"},
      {{Path("in.wav"), "--automate", "0.01:Nope=0"}, 2, "unknown parameter"},
      {{Path("in.wav"), "--block", "0"}, 2, "--block"},
      {{Path("in.wav"), "--block", "65537"}, 2, "--block"},
      {{Path("in.wav"), "--block", "12.5"}, 2, "--block"},
      {{Path("in.wav"), "--block"}, 2, "needs a value"},
      {{Path("in.wav"), "--loud"}, 2, "unknown option"},
      {{Path("in.wav"), "--load-state", Path("missing.bin")}, 1, "load-state"},
      {{Path("in.wav"), "--load-state", Path("empty.wav")}, 1, "empty"},
  };
  const std::string target = Path("out.wav");
  std::ofstream(target) << "precious";
  for (const Case& c : cases)
  {
    std::vector<std::string> args = {"render"};
    args.push_back(c.args[0]);
    args.push_back(target);
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const Result r = Varnel(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << ": " << r.err;
    EXPECT_EQ(r.err.rfind("varnel render: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(target), "precious");
  }
  // The editor takes its input and its state with the same checks.
  const Case editorCases[] = {
      {{"--input", Path("three.wav")}, 1, "has 3 channels; the plug-in takes 1 (mono) or 2 (stereo)"},
      {{"--load-state", Path("empty.wav")}, 1, "empty.wav' is empty"},
  };
  for (const Case& c : editorCases)
  {
    const Result r = Varnel(Join({"editor", "--screenshot", Path("view.png")}, c.args));
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.err.rfind("varnel editor: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Path("view.png")));
  }
  // Arguments missing, or an output that cannot be written.
  EXPECT_EQ(Varnel({"render", Path("in.wav")}).status, 2);
  EXPECT_EQ(Varnel({"render"}).status, 2);
  const Result noFolder = Varnel({"render", Path("in.wav"), Path("no/such/out.wav")});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.err.find("temporary file"), std::string::npos) << noFolder.err;
  EXPECT_EQ(Varnel({"render", Path("in.wav"), Path("folder")}).status, 1);
  const std::vector<std::string> expected = {"empty.wav", "folder", "in.wav", "out.wav", "silent.wav", "text.wav", "three.wav"};
  EXPECT_EQ(Files(), expected) << "no temporary left behind";
}

// An out-of-range value is clamped as the framework does, with a warning.
TEST_F(RenderTest, OutOfRangeValuesAreClampedWithAWarning)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4000));
  const Result a = Varnel({"render", Path("in.wav"), Path("a.wav"), "--quiet", "--set", "VCA Internal=1", "--set", "Threshold Int=-99"});
  ASSERT_EQ(a.status, 0);
  EXPECT_NE(a.err.find("warning: Threshold Int = -99 is outside -20..10; clamped to -20"), std::string::npos) << a.err;
  const Result b = Varnel({"render", Path("in.wav"), Path("b.wav"), "--quiet", "--set", "17=1", "--set", "threshold int=-20"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_TRUE(SameSamples(ReadAudio(Path("a.wav")).samples, ReadAudio(Path("b.wav")).samples));
}

// Rendering over the input itself replaces it only at the end; an interrupted render leaves
// the existing output as it was and no temporary behind.
TEST_F(RenderTest, OutputIsNeverLeftTruncated)
{
  const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 20000);
  WriteAudio(Path("song.wav"), in);
  const Result r = Varnel(Join({"render", Path("song.wav"), Path("song.wav"), "--quiet"}, kCompress));
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio replaced = ReadAudio(Path("song.wav"));
  EXPECT_EQ(replaced.Frames(), 20000);
  EXPECT_NE(replaced.samples, in.samples);

  // A long render, stopped while it writes.
  WriteAudio(Path("long.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000 * 60));
  std::ofstream(Path("out.wav")) << "precious";
  const pid_t pid = Start(Join({"render", Path("long.wav"), Path("out.wav"), "--block", "1", "--set", "Oversampling=1"}, kCompress));
  bool temporarySeen = false;
  for (int k = 0; k < 500 && !temporarySeen; ++k)
  {
    for (const std::string& f : Files()) temporarySeen = temporarySeen || f.rfind(".out.wav.varnel-", 0) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(temporarySeen);
  kill(pid, SIGINT);
  const Result stopped = Finish(pid);
  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_NE(stopped.err.find("interrupted"), std::string::npos) << stopped.err;
  EXPECT_EQ(ReadText(Path("out.wav")), "precious");
  const std::vector<std::string> expected = {"long.wav", "out.wav", "song.wav"};
  EXPECT_EQ(Files(), expected);
}

// The output, the meters and the state replace their files in one step: a replaced file
// keeps its permissions, a new one gets the usual ones.
TEST_F(RenderTest, WrittenFilesKeepTheirPermissions)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  auto mode = [&](const std::string& name) {
    struct stat st{};
    return stat(Path(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  const mode_t mask = umask(0);
  umask(mask);
  const int usual = static_cast<int>(0666 & ~mask);
  const std::vector<std::string> files = {"out.wav", "meters.csv", "state.bin"};
  auto render = [&] {
    return Varnel({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--meters", Path("meters.csv"), "--save-state",
                   Path("state.bin")});
  };
  ASSERT_EQ(render().status, 0);
  for (const std::string& f : files) EXPECT_EQ(mode(f), usual) << f;
  const int chosen[] = {0600, 0640, 0604};
  for (size_t i = 0; i < files.size(); ++i) chmod(Path(files[i]).c_str(), static_cast<mode_t>(chosen[i]));
  ASSERT_EQ(render().status, 0);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(mode(files[i]), chosen[i]) << files[i];
  const std::vector<std::string> expected = {"in.wav", "meters.csv", "out.wav", "state.bin"};
  EXPECT_EQ(Files(), expected) << "no temporary left behind";
}

// The summary line; no progress bar when stderr is not a terminal.
TEST_F(RenderTest, Summary)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 44100));
  const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--set", "Oversampling=1"}, kCompress));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  for (const char* part : {"rendered 1.00 s", "stereo", "44100 Hz", "realtime", "lowest meters: Int -", "Int/Ext -",
                           "latency 64 compensated", "0 samples clipped"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
  const Result off = Varnel({"render", Path("in.wav"), Path("out.wav")});
  EXPECT_NE(off.out.find("lowest meters: Int off, Int/Ext off"), std::string::npos) << off.out;
}

// On a terminal the progress bar shows percent and realtime factor on stderr, and the line is
// cleared at the end; --quiet shows neither bar nor summary.
TEST_F(RenderTest, ProgressBarOnlyOnATerminal)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000));
  for (const bool quiet : {false, true})
  {
    int status = 0;
    const std::string terminal =
      quiet ? TerminalOutput({"render", Path("in.wav"), Path("out.wav"), "--quiet"}, status)
            : TerminalOutput({"render", Path("in.wav"), Path("out.wav")}, status);
    ASSERT_EQ(status, 0) << terminal;
    if (quiet)
      EXPECT_EQ(terminal, "");
    else
    {
      EXPECT_NE(terminal.find("100%"), std::string::npos) << terminal;
      EXPECT_NE(terminal.find("x realtime"), std::string::npos) << terminal;
      EXPECT_NE(terminal.find("\r\033[K"), std::string::npos) << "the bar is cleared";
      EXPECT_NE(terminal.find("rendered 1.00 s"), std::string::npos) << terminal;
    }
  }
}

// `varnel params` and the help texts.
TEST_F(RenderTest, ParamsAndHelp)
{
  const Result p = Varnel({"params"});
  ASSERT_EQ(p.status, 0) << p.err;
  std::istringstream lines(p.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 27u) << p.out; // a header, 25 parameters and the master bypass
  auto fields = [](const std::string& row) {
    std::istringstream s(row);
    std::string id, word;
    s >> id;
    return id;
  };
  EXPECT_EQ(fields(rows[1]), "1");
  EXPECT_NE(rows[1].find(" Threshold Int "), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find("-20"), std::string::npos);
  EXPECT_EQ(rows[1].substr(rows[1].size() - 3), " dB");
  EXPECT_EQ(fields(rows[22]), "22");
  EXPECT_NE(rows[22].find(" Opto Int/Ext "), std::string::npos) << rows[22];
  EXPECT_EQ(fields(rows[25]), "25");
  EXPECT_NE(rows[26].find("Master Bypass"), std::string::npos);
  for (const std::string& row : rows) EXPECT_NE(row.back(), ' ') << row;

  const Result help = Varnel({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"--set NAME=VALUE", "--automate", "--sidechain", "--block", "--bypass", "--load-state",
                           "--save-state", "--meters", "--no-latency-compensation", "--format", "--quiet", "exit status",
                           "130 interrupted"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  const Result top = Varnel({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("render INPUT OUTPUT"), std::string::npos);
}

// Every command that makes an instance loads the bundle it is given, or the one beside the
// program's folder; a missing bundle is a failure of the command, a missing path bad usage.
TEST_F(RenderTest, EveryCommandLoadsTheBundleItIsGiven)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 1000));
  const std::string absent = Path("absent.aaxplugin");
  const std::vector<std::vector<std::string>> commands = {
      {"render", Path("in.wav"), Path("out.wav")}, {"params"}, {"describe"}, {"editor", "--screenshot", Path("view.png")}};
  for (const std::vector<std::string>& command : commands)
  {
    const Result r = Varnel(Join(command, {"--plugin", absent}));
    EXPECT_EQ(r.status, 1) << command[0] << ": " << r.err;
    EXPECT_EQ(r.err.rfind("varnel " + command[0] + ": no bundle at " + absent, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "") << command[0];
    EXPECT_EQ(Varnel(Join(command, {"--plugin"})).status, 2) << command[0];
  }
  const std::vector<std::string> expected = {"in.wav"};
  EXPECT_EQ(Files(), expected) << "nothing written";

  // The built bundle named explicitly, and by default.
  const Result named = Varnel({"params", "--plugin", VARNEL_BUNDLE_PATH});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, Varnel({"params"}).out);
}

// Every help text says which bundle a command loads without --plugin: the build's, where it is,
// then the installed one, as paths of their own.
TEST_F(RenderTest, EveryHelpNamesTheBundlesItLooksFor)
{
  const std::string built = std::filesystem::weakly_canonical(VARNEL_BUNDLE_PATH).string();
  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
         {"--help"}, {"render", "--help"}, {"params", "--help"}, {"describe", "--help"}, {"editor", "--help"}})
  {
    const Result help = Varnel(call);
    ASSERT_EQ(help.status, 0) << call[0] << ": " << help.err;
    const size_t at = help.out.find("\n  " + built + "\n  ");
    ASSERT_NE(at, std::string::npos) << call[0] << ":\n" << help.out;
    EXPECT_NE(help.out.rfind("else the installed one:", at), std::string::npos) << call[0];
    const size_t installed = at + 4 + built.size();
    EXPECT_EQ(help.out.substr(help.out.find('\n', installed) - 17, 17), "/VARNEL.aaxplugin") << call[0];
    EXPECT_EQ(help.out.find("beside the program's folder)\n"), std::string::npos) << call[0] << ": the old text";
  }
}

namespace
{
/** A PNG's pixels as 0xRRGGBB, row by row; empty if it cannot be read. */
std::vector<uint32_t> ReadPNG(const std::string& path, int& width, int& height)
{
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::vector<uint32_t> pixels;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
  {
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    const auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride))[x] &
                         0xffffff);
  }
  cairo_surface_destroy(s);
  return pixels;
}
} // namespace

// `varnel editor --screenshot` opens the editor through the bundle's GUI object, and the
// editor draws with the files of the bundle it came from: a copy without the background
// artwork draws its picture without it.
TEST_F(RenderTest, TheEditorDrawsWithTheResourcesOfItsBundle)
{
  namespace fs = std::filesystem;
  const fs::path copy = Path("copy.aaxplugin");
  fs::copy(VARNEL_BUNDLE_PATH, copy, fs::copy_options::recursive);

  const Result whole = Varnel({"editor", "--screenshot", Path("whole.png"), "--plugin", copy.string()});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_NE(whole.err.find("wrote " + Path("whole.png") + " (998 x 386 pixels)"), std::string::npos) << whole.err;
  for (const char* artwork : {"BG.png", "BG@2x.png"}) fs::remove(copy / "Contents" / "Resources" / artwork);
  const Result bare = Varnel({"editor", "--screenshot", Path("bare.png"), "--plugin", copy.string()});
  ASSERT_EQ(bare.status, 0) << bare.err;

  int w = 0, h = 0, bw = 0, bh = 0, aw = 0, ah = 0;
  const std::vector<uint32_t> background = ReadPNG(std::string(VARNEL_BUNDLE_PATH) + "/Contents/Resources/BG.png", bw, bh);
  const std::vector<uint32_t> withArtwork = ReadPNG(Path("whole.png"), w, h);
  const std::vector<uint32_t> without = ReadPNG(Path("bare.png"), aw, ah);
  ASSERT_EQ(w, 998);
  ASSERT_EQ(h, 386);
  ASSERT_EQ(bw, w);
  ASSERT_EQ(aw, w);
  ASSERT_EQ(ah, h);
  // Plain places of the face (no control drawn over them).
  for (auto [x, y] : {std::pair{500, 8}, std::pair{12, 200}, std::pair{985, 120}, std::pair{430, 300}})
  {
    const size_t i = static_cast<size_t>(y * w + x);
    EXPECT_EQ(withArtwork[i], background[i]) << x << "," << y;
    EXPECT_NE(without[i], background[i]) << x << "," << y;
  }
}
