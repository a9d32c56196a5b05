/*
 * Runs the command-line program as a child process inside a temporary folder made for each test,
 * and makes, writes, reads and compares the audio used there. Start sends the child's output to
 * two hidden files in that folder; Finish waits for the child, reads them and deletes them, so one
 * run must be finished before the next starts. TerminalOutput instead runs the program on a
 * pseudo-terminal and gathers both streams together.
 */
#include "RenderFixture.h"

#include <dirent.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace rendertest
{
std::string ReadText(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path)
{
  // lstat does not follow links, so a symbolic link whose target is missing still counts as
  // existing.
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

void RenderTest::SetUp()
{
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/varnel-render-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
}

void RenderTest::TearDown()
{
  // Rights come back first, because rm cannot empty a folder that a test has locked. An empty dir
  // means SetUp failed and nothing was made.
  if (!dir.empty()) std::system(("chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
}

std::vector<std::string> RenderTest::Files() const
{
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str()))
  {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && std::strcmp(e->d_name, ".stdout") &&
          std::strcmp(e->d_name, ".stderr"))
        names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order; tests compare the list with a sorted one.
  std::sort(names.begin(), names.end());
  return names;
}

pid_t RenderTest::Start(const std::vector<std::string>& args) const
{
  // Made before the fork, so that a user without rights in the folder can still be heard.
  const std::string outPath = Path(".stdout"), errPath = Path(".stderr");
  const pid_t pid = fork();
  if (pid == 0)
  {
    std::freopen(outPath.c_str(), "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    // The group changes first: after setuid the process may no longer change it. User 0 means no
    // change.
    if (runAsUser != 0 && (setgid(runAsGroup) != 0 || setuid(runAsUser) != 0)) _exit(126);
    std::vector<char*> argv;
    std::string binary = program;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // _exit keeps the child from running the test process's exit handlers or flushing its copied
    // buffers.
    _exit(127);
  }
  return pid;
}

Result RenderTest::Finish(pid_t pid) const
{
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  // Death by signal becomes 128 plus its number, as in a shell: SIGSEGV (11) gives 139.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadText(Path(".stdout"));
  r.err = ReadText(Path(".stderr"));
  unlink(Path(".stdout").c_str());
  unlink(Path(".stderr").c_str());
  return r;
}

void WriteAudio(const std::string& path, const Audio& a)
{
  SF_INFO info{};
  info.format = a.format;
  info.channels = a.channels;
  info.samplerate = a.rate;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Noise can lift a full-scale signal to about 1.05; clipping keeps integer formats from wrapping
  // around.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_writef_float(f, a.samples.data(), a.Frames());
  sf_close(f);
}

Audio ReadAudio(const std::string& path)
{
  Audio a;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return a;
  a.format = info.format;
  a.channels = info.channels;
  a.rate = info.samplerate;
  a.samples.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, a.samples.data(), info.frames);
  sf_close(f);
  return a;
}

Audio MakeSignal(int format, int channels, int rate, int frames, double amplitude, uint64_t seed)
{
  Audio a;
  a.format = format;
  a.channels = channels;
  a.rate = rate;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  for (int i = 0; i < frames; ++i)
  {
    // The level switches every eighth of a second: at 48000 Hz, frames 0 to 5999 have 0.2, 6000 to
    // 11999 have 1.0. The rate must be at least 8.
    const double burst = (i / (rate / 8)) % 2 ? 1.0 : 0.2;
    for (int c = 0; c < channels; ++c)
      a.samples.push_back(static_cast<float>(amplitude * burst * std::sin(i * (0.05 + 0.02 * c)) + noise(rng)));
  }
  return a;
}

bool SameSamples(const std::vector<float>& a, const std::vector<float>& b)
{
  // Compares bits, so 0.0 and -0.0 differ while identical NaNs match.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

const std::vector<std::string> kCompress = {"--set", "VCA Internal=1", "--set", "Threshold Int=-15", "--set",
                                            "FET Int/Ext=1", "--set", "Opto Int/Ext=1", "--set", "Threshold Int/Ext=-10"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string TerminalOutput(const std::vector<std::string>& args, int& status)
{
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0)
  {
    std::vector<std::string> copy = args;
    std::string binary = VARNEL_BINARY;
    std::vector<char*> argv = {binary.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // Read before waiting, since a child blocked on a full terminal would never exit. On Linux the
  // read fails once the child's side closes, which ends the loop like zero does.
  std::string terminal;
  char buffer[256];
  ssize_t got;
  while ((got = read(master, buffer, sizeof buffer)) > 0) terminal.append(buffer, static_cast<size_t>(got));
  close(master);
  waitpid(pid, &status, 0);
  status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return terminal;
}
} // namespace rendertest
