// Where `varnel render` writes: a device, FIFO or socket as a stream, the file
// behind a symbolic link, never a file the user may not write, and a long
// name without the temporary making it too long.
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RenderFixture.h"

namespace
{
using namespace rendertest;

/** A FIFO or a listening socket at a path, and a thread that collects what one writer sends to it. */
class StreamSink
{
public:
  enum Kind
  {
    kFifo,
    kSocket
  };

  StreamSink(Kind kind, const std::string& path) : mKind(kind), mPath(path)
  {
    if (kind == kFifo)
    {
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
      mThread = std::thread([this, path] { Collect(open(path.c_str(), O_RDONLY)); });
      return;
    }
    mListener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(mListener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(mListener, 1), 0);
    mThread = std::thread([this] { Collect(accept(mListener, nullptr, nullptr)); });
  }
  ~StreamSink()
  {
    if (mThread.joinable()) Received();
    if (mListener >= 0) close(mListener);
  }

  /** Everything the writer sent, once it has closed its end (or never came: then nothing). */
  const std::string& Received()
  {
    // Releases a reader still waiting for a writer that never came; a finished one never sees it.
    if (mKind == kFifo)
    {
      const int fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    else
    {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, mPath.c_str(), sizeof address.sun_path - 1);
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      close(fd);
    }
    mThread.join();
    return mData;
  }

private:
  void Collect(int fd)
  {
    char buffer[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) mData.append(buffer, static_cast<size_t>(n));
    if (fd >= 0) close(fd);
  }

  Kind mKind;
  std::string mPath;
  int mListener = -1;
  std::thread mThread;
  std::string mData;
};

mode_t FileType(const std::string& path)
{
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

const std::vector<std::string> kQuietCompress = Join({"--quiet", "--format", "au"}, kCompress);
} // namespace

// A device is written in place: /dev/null discards the audio and stays what it is, so that
// only the meters are kept.
TEST_F(RenderTest, ADeviceIsWrittenInPlace)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4000));
  const Result r = Varnel({"render", Path("in.wav"), "/dev/null", "--quiet", "--meters", Path("m.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileType("/dev/null"), static_cast<mode_t>(S_IFCHR));
  EXPECT_NE(ReadText(Path("m.csv")).find("block,start_frame"), std::string::npos);
  const std::vector<std::string> expected = {"in.wav", "m.csv"};
  EXPECT_EQ(Files(), expected);
  EXPECT_EQ(ReadText("/dev/null"), "");
}

// A FIFO or a socket receives the audio (in a type that streams) or the meters as a stream:
// the same bytes that a regular file receives, and the FIFO or socket stays in place.
TEST_F(RenderTest, PipesReceiveAStream)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 6000));
  ASSERT_EQ(Varnel(Join({"render", Path("in.wav"), Path("file.au"), "--meters", Path("file.csv")}, kQuietCompress)).status, 0);
  const Audio fileAudio = ReadAudio(Path("file.au"));
  const std::string fileMeters = ReadText(Path("file.csv"));
  ASSERT_GT(fileAudio.Frames(), 0);

  struct Case
  {
    StreamSink::Kind kind;
    bool audio; // else the meters
  } cases[] = {{StreamSink::kFifo, true}, {StreamSink::kFifo, false}, {StreamSink::kSocket, true}, {StreamSink::kSocket, false}};
  for (const Case& c : cases)
  {
    const std::string pipe = Path(c.kind == StreamSink::kFifo ? "fifo" : "socket");
    unlink(pipe.c_str());
    StreamSink sink(c.kind, pipe);
    const std::vector<std::string> targets = c.audio ? std::vector<std::string>{pipe, "--meters", Path("m.csv")}
                                                     : std::vector<std::string>{Path("out.au"), "--meters", pipe};
    const Result r = Varnel(Join(Join({"render", Path("in.wav")}, targets), kQuietCompress));
    const std::string& received = sink.Received();
    const std::string label = std::string(c.kind == StreamSink::kFifo ? "FIFO" : "socket") + (c.audio ? " audio" : " meters");
    ASSERT_EQ(r.status, 0) << label << ": " << r.err;
    EXPECT_EQ(FileType(pipe), static_cast<mode_t>(c.kind == StreamSink::kFifo ? S_IFIFO : S_IFSOCK)) << label;
    if (c.audio)
    {
      std::ofstream(Path("received.au"), std::ios::binary) << received;
      EXPECT_TRUE(SameSamples(ReadAudio(Path("received.au")).samples, fileAudio.samples)) << label;
    }
    else
      EXPECT_EQ(received, fileMeters) << label;
  }
}

// A type that has to seek back to its header is refused for a FIFO before the FIFO is opened
// (its reader is not made to wait for nothing), naming the types that stream.
TEST_F(RenderTest, AFormatThatSeeksIsRefusedForAPipe)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 2000));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* format : {"wav", "aiff", "caf", "w64"})
  {
    const Result r = Varnel({"render", Path("in.wav"), Path("fifo"), "--format", format});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_NE(r.err.find("needs a seekable file and '" + Path("fifo") + "' is a FIFO"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--format au, flac, ogg"), std::string::npos) << r.err;
    EXPECT_EQ(FileType(Path("fifo")), static_cast<mode_t>(S_IFIFO));
  }
}

// A symbolic link keeps pointing where it did, and the file it points to is replaced (or made,
// for a link whose file does not exist yet) by the output, the meters or the state.
TEST_F(RenderTest, ASymbolicLinkKeepsPointingAtTheReplacedFile)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  struct Case
  {
    const char* option; // empty: OUTPUT
    bool targetExists;
  } cases[] = {{"", true}, {"", false}, {"--meters", true}, {"--meters", false}, {"--save-state", true}, {"--save-state", false}};
  for (const Case& c : cases)
  {
    const std::string label = std::string(*c.option ? c.option : "OUTPUT") + (c.targetExists ? ", existing" : ", new");
    const std::string target = Path("real/target"), link = Path("link");
    unlink(target.c_str());
    unlink(link.c_str());
    if (c.targetExists) std::ofstream(target) << "old";
    ASSERT_EQ(symlink("real/target", link.c_str()), 0); // relative to the link's folder
    std::vector<std::string> args = {"render", Path("in.wav"), *c.option ? Path("out.wav") : link, "--quiet"};
    if (*c.option) args.insert(args.end(), {c.option, link});
    const Result r = Varnel(args);
    ASSERT_EQ(r.status, 0) << label << ": " << r.err;
    EXPECT_EQ(FileType(link), static_cast<mode_t>(S_IFLNK)) << label;
    char pointsTo[PATH_MAX] = {};
    ASSERT_GT(readlink(link.c_str(), pointsTo, sizeof pointsTo - 1), 0);
    EXPECT_STREQ(pointsTo, "real/target") << label;
    EXPECT_EQ(FileType(target), static_cast<mode_t>(S_IFREG)) << label;
    EXPECT_NE(ReadText(target), "old") << label;
    if (!*c.option) { EXPECT_EQ(ReadAudio(target).Frames(), 2000) << label; }
  }
  const std::vector<std::string> expected = {"in.wav", "link", "out.wav", "real"};
  EXPECT_EQ(Files(), expected) << "no temporary left beside the link";
}

// An existing file that the user may not write is refused, as cp refuses it, and stays as
// it was; as root the render runs as the unprivileged user, for whom the rights hold.
TEST_F(RenderTest, AFileTheUserMayNotWriteIsRefused)
{
  if (geteuid() == 0)
  {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no unprivileged user to run as";
    runAsUser = nobody->pw_uid;
    runAsGroup = nobody->pw_gid;
  }
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  ASSERT_EQ(chmod(Path("in.wav").c_str(), 0644), 0);
  for (const char* option : {"OUTPUT", "--meters", "--save-state"})
  {
    const std::string locked = Path("locked");
    std::ofstream(locked) << "precious";
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    std::vector<std::string> args = {"render", Path("in.wav"), std::string(option) == "OUTPUT" ? locked : Path("out.wav")};
    if (std::string(option) != "OUTPUT") args.insert(args.end(), {option, locked});
    const Result r = Varnel(args);
    EXPECT_EQ(r.status, 1) << option << ": " << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(locked), "precious") << option;
    const std::vector<std::string> expected = {"in.wav", "locked"};
    EXPECT_EQ(Files(), expected) << option << ": nothing else written";
    unlink(locked.c_str());
  }
}

// Names as long as the file system allows (255 bytes on ext4) work for every written file: the
// temporary's longer name is shortened to fit.
TEST_F(RenderTest, ALongNameIsNotMadeTooLongByTheTemporary)
{
  WriteAudio(Path("in.wav"), MakeSignal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, 2000));
  const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
  for (const size_t length : {size_t{250}, static_cast<size_t>(nameMax)})
  {
    const std::string stem(length - 4, 'n');
    const std::string output = stem + ".wav";
    const std::string meters = std::string(length - 4, 'm') + ".csv";
    const std::string state = std::string(length - 4, 's') + ".bin";
    const Result r = Varnel({"render", Path("in.wav"), Path(output), "--quiet", "--meters", Path(meters), "--save-state", Path(state)});
    ASSERT_EQ(r.status, 0) << length << ": " << r.err;
    EXPECT_EQ(ReadAudio(Path(output)).Frames(), 2000) << length;
    EXPECT_TRUE(Exists(Path(meters)));
    EXPECT_TRUE(Exists(Path(state)));
    EXPECT_EQ(Files().size(), 4u) << "no temporary left behind";
    for (const std::string& name : {output, meters, state}) unlink(Path(name).c_str());
  }
}
