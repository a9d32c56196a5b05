#include "OutputFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Command.h"
#include "Interrupts.h"
#include "Paths.h"

namespace cli
{
namespace
{
std::string SystemError() { return std::strerror(errno); }

mode_t UsualMode()
{
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The temporary's name: "." + the target's name + this; the name is shortened where the folder's limit needs it.
constexpr const char* kTemporarySuffix = ".varnel-XXXXXX";
} // namespace

OutputPath ResolveOutputPath(const std::string& name, const std::string& what)
{
  OutputPath path;
  path.given = name;
  struct stat st{};
  if (stat(name.c_str(), &st) != 0)
  {
    if (errno != ENOENT) Fail("cannot write " + what + " " + Quote(name) + ": " + SystemError());
    // A new file, or one that a dangling link points to; its folder is checked when the temporary is made.
    path.resolved = FollowLinks(name);
    path.kind = OutputPath::kNewFile;
    return path;
  }
  if (S_ISDIR(st.st_mode)) Fail(what + " " + Quote(name) + " is a directory");
  if (S_ISREG(st.st_mode))
  {
    // The rename would replace a file the user may not write: refused, as cp refuses it.
    if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
      Fail("cannot write " + what + " " + Quote(name) + ": " + SystemError());
    // The file itself is replaced, in its own folder, and every link to it stays.
    char real[PATH_MAX];
    if (!realpath(name.c_str(), real)) Fail("cannot write " + what + " " + Quote(name) + ": " + SystemError());
    path.resolved = real;
    path.kind = OutputPath::kRegularFile;
    return path;
  }
  // Opened by the name given: the kernel follows the links (also those of /proc, as /dev/stdout is).
  path.resolved = name;
  if (S_ISFIFO(st.st_mode))
    path.kind = OutputPath::kFifo;
  else if (S_ISSOCK(st.st_mode))
    path.kind = OutputPath::kSocket;
  else
    path.kind = OutputPath::kDevice;
  return path;
}

const char* OutputPath::KindText() const
{
  switch (kind)
  {
    case kFifo: return "a FIFO";
    case kSocket: return "a socket";
    case kDevice: return "a device";
    default: return "a file";
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Open(const OutputPath& path, const std::string& what)
{
  Discard();
  mPath = path;
  mWhat = what;
  if (path.IsStream())
    OpenStream();
  else
    CreateTemporary();
}

void OutputFile::CreateTemporary()
{
  const std::string folder = DirectoryOf(mPath.resolved);
  std::string name = BaseNameOf(mPath.resolved);
  long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = 255;
  const size_t room = static_cast<size_t>(nameMax) - 1 - std::strlen(kTemporarySuffix);
  if (name.size() > room) name.resize(room);
  std::string pattern = folder + "/." + name + kTemporarySuffix;
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) Fail("cannot create a temporary file in " + Quote(folder) + " for " + mWhat + ": " + SystemError());
  mDescriptor = fd;
  mTempPath = pattern;
  mSeekable = true;
}

void OutputFile::OpenStream()
{
  const std::string& name = mPath.resolved;
  for (;;)
  {
    int fd = -1;
    if (mPath.kind == OutputPath::kSocket)
    {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (name.size() >= sizeof address.sun_path) Fail(Quote(mPath.given) + ": the socket's name is too long to connect to");
      std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
      fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      {
        const int error = errno;
        close(fd);
        fd = -1;
        errno = error;
      }
    }
    else
      // A FIFO waits here for its reader, as it does for any writer.
      fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
    {
      mDescriptor = fd;
      mSeekable = lseek(fd, 0, SEEK_CUR) >= 0;
      return;
    }
    if (errno != EINTR) Fail("cannot write " + mWhat + " " + Quote(mPath.given) + ": " + SystemError());
    StopIfInterrupted("interrupted; nothing was written to " + Quote(mPath.given));
  }
}

void OutputFile::Commit()
{
  mDescriptor = -1; // closed by the writer
  if (mTempPath.empty()) return;
  // A replaced file keeps its owner (where allowed) and permissions; a new one gets the usual ones.
  struct stat st{};
  mode_t mode = UsualMode();
  if (stat(mPath.resolved.c_str(), &st) == 0)
  {
    mode = st.st_mode & 0777;
    if (st.st_uid != geteuid() || st.st_gid != getegid())
      if (chown(mTempPath.c_str(), st.st_uid, st.st_gid) != 0) { /* the new file stays ours */ }
  }
  chmod(mTempPath.c_str(), mode);
  if (std::rename(mTempPath.c_str(), mPath.resolved.c_str()) != 0)
  {
    const std::string reason = SystemError();
    Discard();
    Fail("cannot move " + mWhat + " into place as " + Quote(mPath.given) + ": " + reason);
  }
  mTempPath.clear();
}

void OutputFile::Discard()
{
  mDescriptor = -1; // the writer's to close
  if (!mTempPath.empty())
  {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

TextOutput::~TextOutput() { Abort(); }

void TextOutput::Open(const std::string& name, const std::string& what)
{
  Abort();
  mWhat = what;
  mFile.Open(ResolveOutputPath(name, what), what);
  mStream = fdopen(mFile.Descriptor(), "wb");
  if (!mStream)
  {
    const std::string reason = SystemError();
    close(mFile.Descriptor());
    mFile.Discard();
    Fail("cannot write " + what + " " + Quote(name) + ": " + reason);
  }
}

void TextOutput::Commit()
{
  if (!mStream) Fail(mWhat + " is not open");
  const bool written = std::ferror(mStream) == 0;
  const bool closed = std::fclose(mStream) == 0;
  const std::string reason = SystemError();
  mStream = nullptr;
  if (!written || !closed)
  {
    mFile.Discard();
    Fail("writing " + mWhat + " " + Quote(mFile.Path().given) + " failed: " + reason);
  }
  mFile.Commit();
}

void TextOutput::Abort()
{
  if (mStream)
  {
    std::fclose(mStream);
    mStream = nullptr;
  }
  mFile.Discard();
}
} // namespace cli
