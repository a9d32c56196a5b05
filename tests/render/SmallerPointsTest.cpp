// What a user meets around a render: the exit status after a signal, samples
// over full scale in a floating output, the summary of a bypassed render, a
// side-chain that is not heard, --version, "--", settings written with
// spaces, and --plugin values that name no bundle.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Config.h"
#include "RenderFixture.h"

namespace
{
using namespace rendertest;

/** Works in a folder for the life of the object. */
class WorkingDirectory
{
public:
  explicit WorkingDirectory(const std::string& dir)
  {
    if (!getcwd(mPrevious, sizeof mPrevious)) mPrevious[0] = '\0';
    mEntered = chdir(dir.c_str()) == 0;
  }
  ~WorkingDirectory()
  {
    if (mPrevious[0] && chdir(mPrevious) != 0) {}
  }
  bool Entered() const { return mEntered; }

private:
  char mPrevious[PATH_MAX];
  bool mEntered;
};

int64_t SamplesOverFullScale(const Audio& a)
{
  int64_t over = 0;
  for (float v : a.samples) over += v > 1.0f || v < -1.0f;
  return over;
}
} // namespace

// SIGTERM and SIGHUP stop a render like SIGINT: the shell's status for the signal, the
// temporaries removed, an existing output, meters file and state file untouched.
TEST_F(RenderTest, ASignalEndsTheRenderWithItsStatus)
{
  WriteAudio(Path("long.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000 * 60));
  struct Case
  {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
  for (const Case& c : cases)
  {
    for (const char* name : {"out.wav", "m.csv", "state.bin"}) std::ofstream(Path(name)) << "precious";
    const pid_t pid = Start(Join({"render", Path("long.wav"), Path("out.wav"), "--block", "1", "--set", "Oversampling=1",
                                  "--meters", Path("m.csv"), "--save-state", Path("state.bin")},
                                 kCompress));
    bool temporarySeen = false;
    for (int k = 0; k < 2000 && !temporarySeen; ++k)
    {
      for (const std::string& f : Files()) temporarySeen = temporarySeen || f.rfind(".out.wav.varnel-", 0) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(temporarySeen);
    kill(pid, c.signal);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, c.status) << strsignal(c.signal) << ": " << r.err;
    EXPECT_NE(r.err.find("interrupted; '" + Path("out.wav") + "' was not written"), std::string::npos) << r.err;
    for (const char* name : {"out.wav", "m.csv", "state.bin"}) EXPECT_EQ(ReadText(Path(name)), "precious") << name;
    const std::vector<std::string> expected = {"long.wav", "m.csv", "out.wav", "state.bin"};
    EXPECT_EQ(Files(), expected) << "the temporaries are removed";
  }
}

// A floating output keeps samples beyond full scale; the summary counts them as such, not as
// clipped.
TEST_F(RenderTest, AFloatingOutputCountsSamplesOverFullScaleUnclipped)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4800, 3.0));
  const Result r = Varnel({"render", Path("in.wav"), Path("out.wav"), "--set", "Make-Up Int=15", "--set", "VCA Internal=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio out = ReadAudio(Path("out.wav"));
  const int64_t over = SamplesOverFullScale(out);
  ASSERT_GT(over, 100);
  EXPECT_NE(r.out.find("; " + std::to_string(over) + " samples over full scale (floating output, not clipped)\n"),
            std::string::npos)
    << r.out;
  EXPECT_EQ(r.out.find("clipped;"), std::string::npos) << r.out;
}

// With the master bypass the stages never run: the summary says so instead of "-inf dB".
TEST_F(RenderTest, ABypassedRenderReportsNoGainReduction)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800));
  const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--bypass"}, kCompress));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("lowest meters: Int bypassed, Int/Ext bypassed;"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
  // Bypassed only for its second half: the meters of the first.
  const Result half = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--automate", "0.05:Master Bypass=1"}, kCompress));
  ASSERT_EQ(half.status, 0) << half.err;
  EXPECT_NE(half.out.find("lowest meters: Int -"), std::string::npos) << half.out;
  EXPECT_EQ(half.out.find("inf"), std::string::npos) << half.out;
}

// A side-chain given while External Sidechain stays off is not heard: a warning says so.
TEST_F(RenderTest, ASideChainThatIsNotHeardIsWarnedAbout)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800));
  WriteAudio(Path("key.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4800, 1.0, 2));
  struct Case
  {
    std::vector<std::string> settings;
    bool warned;
  } cases[] = {
      {{}, true},
      {{"--set", "External Sidechain=0"}, true},
      {{"--set", "External Sidechain=1"}, false},
      {{"--automate", "0.05:External Sidechain=1"}, false},
  };
  for (const Case& c : cases)
  {
    const Result r = Varnel(Join({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--sidechain", Path("key.wav")}, c.settings));
    ASSERT_EQ(r.status, 0) << r.err;
    const bool warned = r.err.find("warning: the side-chain '" + Path("key.wav") + "' is not heard: External Sidechain is off") !=
                        std::string::npos;
    EXPECT_EQ(warned, c.warned) << (c.settings.empty() ? "" : c.settings[1]) << ": " << r.err;
  }
}

// `varnel --version` gives the version of the plug-in's configuration record.
TEST_F(RenderTest, VersionIsThePluginsVersion)
{
  const Result r = Varnel({"--version"});
  ASSERT_EQ(r.status, 0);
  const int v = PLUG_VERSION_HEX;
  EXPECT_EQ(r.out, "varnel " + std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xff) + "." +
                     std::to_string(v & 0xff) + "\n");
}

// "--" ends the options: a file whose name starts with '-' is an operand after it, an
// option-like word after it is no option.
TEST_F(RenderTest, DoubleDashEndsTheOptions)
{
  WriteAudio(Path("-in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  const WorkingDirectory here(dir);
  ASSERT_TRUE(here.Entered());
  const Result r = Varnel({"render", "--quiet", "--", "-in.wav", "--bypass"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Varnel({"render", "--quiet", "./-in.wav", "plain.wav"}).status, 0);
  EXPECT_TRUE(SameSamples(ReadAudio(Path("--bypass")).samples, ReadAudio(Path("plain.wav")).samples)) << "rendered, not bypassed";
  EXPECT_EQ(Varnel({"render", "-in.wav", "out.wav"}).status, 2) << "an option without --";
  const Result params = Varnel({"params", "--", "--plugin"});
  EXPECT_EQ(params.status, 2);
  EXPECT_NE(params.err.find("unknown argument '--plugin'"), std::string::npos) << params.err;
}

// Spaces around the parts of NAME=VALUE are allowed; the parts must still be there.
TEST_F(RenderTest, SettingsMayHaveSpacesAroundTheirParts)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4000));
  ASSERT_EQ(Varnel({"render", Path("in.wav"), Path("plain.wav"), "--quiet", "--set", "VCA Internal=1", "--set", "Threshold Int=-5"}).status, 0);
  for (const char* setting : {"Threshold Int = -5", "  Threshold Int=-5 ", "Threshold Int\t=\t-5"})
  {
    const Result r = Varnel({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--set", "VCA Internal = 1", "--set", setting});
    ASSERT_EQ(r.status, 0) << setting << ": " << r.err;
    EXPECT_TRUE(SameSamples(ReadAudio(Path("out.wav")).samples, ReadAudio(Path("plain.wav")).samples)) << setting;
  }
  for (const char* setting : {" = -5", "Threshold Int = ", "Threshold Int -5"})
  {
    const Result r = Varnel({"render", Path("in.wav"), Path("bad.wav"), "--set", setting});
    EXPECT_EQ(r.status, 2) << setting;
    EXPECT_NE(r.err.find("--set '" + std::string(setting) + "'"), std::string::npos) << r.err;
  }
}

// --plugin without a value needs one, and an empty one names no bundle (it is no way to ask for
// the default): bad usage for every command, nothing loaded or written.
TEST_F(RenderTest, APluginOptionMustNameABundle)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 1000));
  const std::vector<std::vector<std::string>> commands = {
      {"render", Path("in.wav"), Path("out.wav")}, {"params"}, {"describe"}, {"editor", "--screenshot", Path("view.png")}};
  for (const std::vector<std::string>& command : commands)
  {
    const Result missing = Varnel(Join(command, {"--plugin"}));
    EXPECT_EQ(missing.status, 2) << command[0];
    EXPECT_EQ(missing.err.rfind("varnel " + command[0] + ": --plugin needs a value\n", 0), 0u) << missing.err;
    const Result empty = Varnel(Join(command, {"--plugin", ""}));
    EXPECT_EQ(empty.status, 2) << command[0];
    EXPECT_NE(empty.err.find("--plugin needs the path of a plug-in bundle; '' names none"), std::string::npos) << empty.err;
    EXPECT_EQ(empty.out, "") << command[0];
  }
  const std::vector<std::string> expected = {"in.wav"};
  EXPECT_EQ(Files(), expected);
}

// The artwork generator answers --help with its usage instead of drawing into a folder of that
// name, and refuses other options.
TEST_F(RenderTest, TheArtworkGeneratorAnswersHelp)
{
  program = VARNEL_ARTWORK_BINARY;
  const WorkingDirectory here(dir);
  ASSERT_TRUE(here.Entered());
  const Result help = Varnel({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: varnel_artwork", 0), 0u) << help.out;
  const Result bad = Varnel({"--scale"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown option '--scale'"), std::string::npos) << bad.err;
  EXPECT_EQ(Files(), std::vector<std::string>{}) << "no folder made";
}
