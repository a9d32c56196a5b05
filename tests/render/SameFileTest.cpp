// Files that a typo must never overwrite: two options of `varnel render` that
// name one file are refused before anything is read or written, and the
// destinations of --meters and --save-state are checked before the render.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "RenderFixture.h"

namespace
{
using namespace rendertest;

} // namespace

// Any two of INPUT, OUTPUT, --sidechain, --meters, --save-state and --load-state that are one
// file, one of them written: exit 2 naming both, and no file touched. The same file is found
// through another spelling, a symbolic link and a hard link.
TEST_F(RenderTest, TwoOptionsNamingOneFileAreRefused)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  WriteAudio(Path("key.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000, 0.5, 2));
  std::ofstream(Path("state.bin")) << "state";
  ASSERT_EQ(symlink("in.wav", Path("in-link.wav").c_str()), 0);
  ASSERT_EQ(link(Path("key.wav").c_str(), Path("key-hard.wav").c_str()), 0);
  const std::map<std::string, std::string> before = {
      {"in.wav", ReadText(Path("in.wav"))}, {"key.wav", ReadText(Path("key.wav"))}, {"state.bin", "state"}};

  struct Case
  {
    const char* first;
    const char* second;
    std::string firstPath, secondPath;
  } cases[] = {
      {"INPUT", "--meters", Path("in.wav"), Path("in.wav")},
      {"INPUT", "--save-state", Path("in.wav"), Path("./in.wav")},
      {"INPUT", "--meters", Path("in.wav"), Path("in-link.wav")},
      {"OUTPUT", "--meters", Path("new.wav"), Path("new.wav")},
      {"OUTPUT", "--save-state", Path("new.wav"), Path("sub/../new.wav")},
      {"OUTPUT", "--sidechain", Path("key.wav"), Path("key-hard.wav")},
      {"--sidechain", "--meters", Path("key.wav"), Path("key.wav")},
      {"--meters", "--save-state", Path("m.csv"), Path("m.csv")},
      {"--load-state", "OUTPUT", Path("state.bin"), Path("state.bin")},
      {"--load-state", "--meters", Path("state.bin"), Path("state.bin")},
      {"--load-state", "--save-state", Path("state.bin"), Path("state.bin")},
  };
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  for (const Case& c : cases)
  {
    std::map<std::string, std::string> named = {{"INPUT", Path("in.wav")}, {"OUTPUT", Path("out.wav")}};
    named[c.first] = c.firstPath;
    named[c.second] = c.secondPath;
    std::vector<std::string> args = {"render", named["INPUT"], named["OUTPUT"]};
    for (const auto& [option, path] : named)
      if (option[0] == '-') args.insert(args.end(), {option, path});
    const Result r = Varnel(args);
    const std::string label = std::string(c.first) + " / " + c.second;
    EXPECT_EQ(r.status, 2) << label << ": " << r.err;
    const std::string a = std::string(c.first), b = std::string(c.second);
    EXPECT_TRUE(r.err.find(a + " and " + b) != std::string::npos || r.err.find(b + " and " + a) != std::string::npos)
      << label << ": " << r.err;
    for (const auto& [name, content] : before) EXPECT_EQ(ReadText(Path(name)), content) << label << ": " << name;
    const std::vector<std::string> expected = {"in-link.wav", "in.wav", "key-hard.wav", "key.wav", "state.bin", "sub"};
    EXPECT_EQ(Files(), expected) << label << ": nothing written";
  }
}

// The editor refuses the same typos: a picture or a state written over its input or its
// state, exit 2 naming both options, nothing touched.
TEST_F(RenderTest, TheEditorRefusesTwoOptionsNamingOneFile)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 2000));
  std::ofstream(Path("state.bin")) << "state";
  const std::string input = ReadText(Path("in.wav"));
  const struct
  {
    const char* first;
    const char* second;
    std::vector<std::string> args;
  } cases[] = {
      {"--input", "--screenshot", {"--screenshot", Path("in.wav"), "--input", Path("./in.wav")}},
      {"--input", "--save-state", {"--screenshot", Path("view.png"), "--input", Path("in.wav"), "--save-state", Path("in.wav")}},
      {"--load-state", "--screenshot", {"--screenshot", Path("state.bin"), "--load-state", Path("state.bin")}},
      {"--load-state", "--save-state", {"--screenshot", Path("view.png"), "--load-state", Path("state.bin"), "--save-state", Path("state.bin")}},
      {"--screenshot", "--save-state", {"--screenshot", Path("view.png"), "--save-state", Path("view.png")}},
  };
  for (const auto& c : cases)
  {
    const Result r = Varnel(Join({"editor"}, c.args));
    const std::string label = std::string(c.first) + " / " + c.second;
    EXPECT_EQ(r.status, 2) << label << ": " << r.err;
    EXPECT_NE(r.err.find(std::string(c.first) + " and " + c.second), std::string::npos) << label << ": " << r.err;
    EXPECT_EQ(ReadText(Path("in.wav")), input) << label;
    EXPECT_EQ(ReadText(Path("state.bin")), "state") << label;
    const std::vector<std::string> expected = {"in.wav", "state.bin"};
    EXPECT_EQ(Files(), expected) << label << ": nothing written";
  }
}

// Reading one file twice overwrites nothing: OUTPUT over INPUT replaces the input at the end,
// and a mono input may key its own Int/Ext stage.
TEST_F(RenderTest, OutputOverInputAndInputAsSideChainStillWork)
{
  const Audio in = MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 4000);
  WriteAudio(Path("song.wav"), in);
  const Result over = Varnel(Join({"render", Path("song.wav"), Path("song.wav"), "--quiet"}, kCompress));
  ASSERT_EQ(over.status, 0) << over.err;
  EXPECT_NE(ReadAudio(Path("song.wav")).samples, in.samples);

  WriteAudio(Path("in.wav"), in);
  const Result keyed = Varnel({"render", Path("in.wav"), Path("out.wav"), "--quiet", "--sidechain", Path("in.wav"), "--set",
                               "External Sidechain=1", "--set", "VCA Int/Ext=1"});
  ASSERT_EQ(keyed.status, 0) << keyed.err;
  EXPECT_EQ(keyed.err, "");
}

// A destination of --meters or --save-state that cannot be written fails before the first
// block: no progress is shown, nothing is left behind.
TEST_F(RenderTest, MeterAndStateDestinationsAreCheckedBeforeTheRender)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 48000));
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  struct Case
  {
    const char* option;
    std::string path;
    const char* says;
  } cases[] = {
      {"--meters", Path("no/such/m.csv"), "temporary file"},
      {"--save-state", Path("no/such/state.bin"), "temporary file"},
      {"--meters", Path("folder"), "is a directory"},
      {"--save-state", Path("folder"), "is a directory"},
  };
  for (const Case& c : cases)
  {
    int status = -1;
    const std::string terminal = TerminalOutput({"render", Path("in.wav"), Path("out.wav"), c.option, c.path}, status);
    EXPECT_EQ(status, 1) << c.option << ": " << terminal;
    EXPECT_NE(terminal.find(c.option), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(c.says), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("realtime"), std::string::npos) << "no block was rendered: " << terminal;
    const std::vector<std::string> expected = {"folder", "in.wav"};
    EXPECT_EQ(Files(), expected) << c.option;
  }
}
