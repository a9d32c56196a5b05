#pragma once
// The render tests' fixture: the built `varnel` run as a user runs it, in a
// subprocess inside a fresh folder, and small audio files made and read back
// with libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rendertest
{
struct Result
{
  int status = -1; // exit status, or 128 + signal
  std::string out, err;
};

std::string ReadText(const std::string& path);
bool Exists(const std::string& path);

/** A fresh folder per test, removed afterwards, and varnel run in a subprocess. */
class RenderTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  /** Files in the folder, to see that no temporary is left behind. */
  std::vector<std::string> Files() const;

  /** Starts the program (varnel) with the arguments; stdout and stderr go to files. With runAsUser set, as that user. */
  pid_t Start(const std::vector<std::string>& args) const;
  Result Finish(pid_t pid) const;
  Result Varnel(const std::vector<std::string>& args) const { return Finish(Start(args)); }

  std::string dir;
  /** The program Start runs. */
  std::string program = VARNEL_BINARY;
  /** A user and group to run it as (0: as this process). */
  uid_t runAsUser = 0;
  gid_t runAsGroup = 0;
};

struct Audio
{
  int format = 0, channels = 0, rate = 0;
  std::vector<float> samples; // interleaved
  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

void WriteAudio(const std::string& path, const Audio& a);
Audio ReadAudio(const std::string& path);

/** A test signal: tone bursts plus noise, loud enough to compress. */
Audio MakeSignal(int format, int channels, int rate, int frames, double amplitude = 0.7, uint64_t seed = 1);

bool SameSamples(const std::vector<float>& a, const std::vector<float>& b);

/** Settings that make both stages compress MakeSignal's output. */
extern const std::vector<std::string> kCompress;

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

/** Everything varnel, run with args, writes to its terminal (stderr and stdout on one pseudo-terminal);
    status: its exit status, or 128 + signal. */
std::string TerminalOutput(const std::vector<std::string>& args, int& status);
} // namespace rendertest
