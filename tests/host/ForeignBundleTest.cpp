// `varnel` with bundles of other builds, run as a user runs it: one built from
// the same sources with a different inside (the framework's plug-in and
// drawing classes each have a member more) renders, meters and draws exactly
// as the built one, since the host reaches it only through the SDK's
// interfaces; one of another maker that publishes no meter values gives
// "meters unavailable" and never numbers; one built against other interfaces
// is refused by every command with a clear error.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// What one run of the command left behind, for the tests to check exit status, standard output and
// standard error separately.
struct Outcome
{
  // Stays -1 unless the shell that ran the command exited normally, so no expected status of 0 or
  // 1 can match by accident.
  int status = -1;
  std::string out, err;
};

// Gives an empty string for a missing file as well as for an empty one, because streaming from an
// unopened file inserts nothing. Binary mode keeps the bytes as they were written.
std::string ReadText(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/** The summary line without its timing ("in 0.12 s, 8.3x realtime"), which differs from run to run. */
std::string WithoutTiming(const std::string& summary)
{
  // Both marks must be present; a summary without them comes back whole, so a changed wording
  // shows up in the comparison instead of being cut.
  const size_t in = summary.find(") in ");
  const size_t realtime = summary.find("realtime");
  if (in == std::string::npos || realtime == std::string::npos) return summary;
  // Keeps the closing bracket (in + 1) and skips the 8 letters of "realtime": "(2 s) in 0.12 s,
  // 8.3x realtime; rest" becomes "(2 s); rest".
  return summary.substr(0, in + 1) + summary.substr(realtime + 8);
}

// Gives each test a scratch folder of its own with in.wav already in it. Every file a test names
// through Path lands there and goes away with the folder.
class ForeignBundle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Process id and test name together keep tests that run at the same time in separate processes
    // out of each other's files.
    dir = fs::temp_directory_path() / ("varnel-foreign-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so leftovers of an earlier run are cleared; otherwise the
    // checks that a file does not exist could fail on an old one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteInput(Path("in.wav"));
  }
  void TearDown() override
  {
    // The error_code form does not throw on a file system error, so a failed cleanup cannot fail a
    // test that passed.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  /** varnel with the arguments, its output and errors kept apart. */
  Outcome Varnel(const std::vector<std::string>& args) const
  {
    // Every argument is put in single quotes for the shell, which keeps names with spaces such as
    // "VCA Internal=1" in one piece. An argument must therefore not contain a single quote itself.
    std::string command = "'" + std::string(VARNEL_BINARY) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // The two capture files have fixed names, so calls within one test must run one after the
    // other.
    command += " >'" + Path(".out") + "' 2>'" + Path(".err") + "'";
    const int status = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(Path(".out"));
    run.err = ReadText(Path(".err"));
    fs::remove(Path(".out"));
    fs::remove(Path(".err"));
    return run;
  }

  /** A bundle folder around one of the test's shared objects. */
  std::string FakeBundle(const std::string& name, const char* sharedObject) const
  {
    // The name must be new within a test: copy_file below throws if its target already exists.
    const fs::path bundle = dir / (name + ".aaxplugin");
    fs::create_directories(bundle / "Contents" / "arch");
    // The Executable entry is relative to Contents and has to match the place the object is copied
    // to below. The temporary stream closes at the end of this statement, so the text is on disk
    // before any command reads it.
    std::ofstream(bundle / "Contents" / "Info.txt") << "BundleIdentifier=com.example.fake\nExecutable=arch/Fake.so\n";
    fs::copy_file(sharedObject, bundle / "Contents" / "arch" / "Fake.so");
    return bundle.string();
  }

  /** Two seconds of stereo tone bursts, loud enough to compress. */
  static void WriteInput(const std::string& path)
  {
    SF_INFO info{};
    // Float samples are stored without rounding, which lets the pass-through test compare input
    // and output exactly.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    info.channels = 2;
    info.samplerate = 48000;
    std::vector<float> samples;
    for (int i = 0; i < 2 * 48000; ++i)
    {
      // The level switches every 6000 frames, 125 ms at 48 kHz: frames 0 to 5999 are at 0.15, 6000
      // to 11999 at 0.9, and so on. Left and right carry different tones, so swapped channels
      // would not compare equal.
      const double burst = (i / 6000) % 2 ? 0.9 : 0.15;
      samples.push_back(static_cast<float>(burst * std::sin(i * 0.031)));
      samples.push_back(static_cast<float>(burst * std::sin(i * 0.047)));
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal failure here, reached from SetUp, keeps the test body from running without its
    // input.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The count is in frames, not samples: 192000 interleaved values make 96000 stereo frames.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
  }

  fs::path dir;
};

/** A sound file's interleaved samples; empty if it cannot be read. */
std::vector<float> ReadSamples(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

/** A PNG's size and pixels; empty if it cannot be read. */
std::vector<uint32_t> ReadPNG(const std::string& path, int& width, int& height)
{
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::vector<uint32_t> pixels;
  width = height = 0;
  // cairo hands back a surface in an error state, not null, when the file cannot be read. The size
  // then stays 0 by 0, and the surface still has to be destroyed.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
  {
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes and may be more than 4 * width, so each row is addressed by bytes
    // first and only then read as 32-bit pixels; padding never enters the result.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride))[x]);
  }
  cairo_surface_destroy(s);
  return pixels;
}

const std::vector<std::string> kCompress = {"--set", "VCA Internal=1", "--set", "Threshold Int=-15", "--set",
                                            "Opto Int/Ext=1", "--set", "Threshold Int/Ext=-12", "--set", "Oversampling=1"};

// The first list is taken by value, so the caller's own list stays unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ForeignBundle, ABuildWithAnotherInsideRendersMetersAndDrawsTheSame)
{
  struct Result
  {
    Outcome render;
    std::vector<float> output;
    std::string meters;
    std::vector<uint32_t> picture;
    int width = 0, height = 0;
  };
  // The tag keeps the two bundles' files apart. The picture's status is checked with EXPECT
  // because ASSERT cannot be used where a value is returned; the render's status is left to the
  // caller.
  auto runWith = [&](const std::string& bundle, const std::string& tag) {
    Result r;
    r.render = Varnel(Join({"render", Path("in.wav"), Path(tag + ".wav"), "--meters", Path(tag + ".csv"), "--plugin", bundle},
                           kCompress));
    r.output = ReadSamples(Path(tag + ".wav"));
    r.meters = ReadText(Path(tag + ".csv"));
    const Outcome picture = Varnel({"editor", "--screenshot", Path(tag + ".png"), "--scale", "1.5", "--input", Path("in.wav"),
                                "--set", "Power=0", "--plugin", bundle});
    EXPECT_EQ(picture.status, 0) << tag << ": " << picture.err;
    r.picture = ReadPNG(Path(tag + ".png"), r.width, r.height);
    return r;
  };
  const Result built = runWith(VARNEL_BUNDLE_PATH, "built");
  const Result variant = runWith(VARNEL_LAYOUT_VARIANT_BUNDLE, "variant");

  ASSERT_EQ(built.render.status, 0) << built.render.err;
  ASSERT_EQ(variant.render.status, 0) << variant.render.err;
  // ReadSamples gives an empty list on failure, and two empty lists would compare equal below.
  ASSERT_FALSE(built.output.empty());
  EXPECT_TRUE(variant.output == built.output) << "the rendered audio, sample by sample";
  EXPECT_EQ(variant.meters, built.meters) << "the meters of every block";
  EXPECT_EQ(WithoutTiming(variant.render.out), WithoutTiming(built.render.out));
  // The meters are the plug-in's: both stages compress this input, well below 0 dB at their lowest.
  EXPECT_NE(built.render.out.find("lowest meters: Int -"), std::string::npos) << built.render.out;
  EXPECT_EQ(built.meters.find("0.25,0.5"), std::string::npos);

  // The 998 by 386 view at scale 1.5 gives 1497 by 579. This also rules out comparing two
  // unreadable pictures, which would both be 0 by 0 and empty.
  ASSERT_EQ(built.width, 1497);
  ASSERT_EQ(built.height, 579);
  EXPECT_EQ(variant.width, built.width);
  EXPECT_EQ(variant.height, built.height);
  EXPECT_TRUE(variant.picture == built.picture) << "the picture, pixel by pixel";
}

TEST_F(ForeignBundle, ABundleThatPublishesNoMetersGivesMetersUnavailable)
{
  const std::string bundle = FakeBundle("PassThrough", FAKE_BUNDLE_PASS_THROUGH);

  const Outcome render = Varnel({"render", Path("in.wav"), Path("out.wav"), "--plugin", bundle});
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_NE(render.out.find("; meters unavailable;"), std::string::npos) << render.out;
  EXPECT_EQ(render.out.find("lowest meters"), std::string::npos) << render.out;
  const std::vector<float> in = ReadSamples(Path("in.wav"));
  ASSERT_FALSE(in.empty());
  EXPECT_TRUE(ReadSamples(Path("out.wav")) == in) << "it passes its input through";

  // Asking for a meters file turns the missing meters into an error: the same render that
  // succeeded above must now fail and leave neither the CSV nor the audio file.
  const Outcome meters = Varnel({"render", Path("in.wav"), Path("out2.wav"), "--meters", Path("m.csv"), "--plugin", bundle});
  EXPECT_EQ(meters.status, 1);
  // rfind with position 0 matches only at the very start, so nothing may be printed before this
  // message.
  EXPECT_EQ(meters.err.rfind("varnel render: --meters: meters unavailable", 0), 0u) << meters.err;
  EXPECT_FALSE(fs::exists(Path("m.csv")));
  EXPECT_FALSE(fs::exists(Path("out2.wav")));

  const Outcome picture = Varnel({"editor", "--screenshot", Path("view.png"), "--plugin", bundle});
  EXPECT_EQ(picture.status, 1);
  EXPECT_NE(picture.err.find("registered no GUI creation procedure"), std::string::npos) << picture.err;
  EXPECT_FALSE(fs::exists(Path("view.png")));
}

TEST_F(ForeignBundle, ABundleOfOtherInterfacesIsRefusedByEveryCommand)
{
  const std::string bundle = FakeBundle("OtherSDK", FAKE_BUNDLE_OLD_SDK);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
         {"render", Path("in.wav"), Path("out.wav")}, {"params"}, {"describe"}, {"editor", "--screenshot", Path("view.png")}})
  {
    const Outcome run = Varnel(Join(command, {"--plugin", bundle}));
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_NE(run.err.find("the bundle is built for SDK 0.x, this host takes 2.x"), std::string::npos)
      << command[0] << ": " << run.err;
    // The refusal belongs on standard error alone; a script reading standard output must not
    // receive partial results.
    EXPECT_EQ(run.out, "") << command[0];
  }
  EXPECT_FALSE(fs::exists(Path("out.wav")));
  EXPECT_FALSE(fs::exists(Path("view.png")));
}
} // namespace
