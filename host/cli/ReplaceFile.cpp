/*
 * Writes a file beside its target and moves it into place by rename, so readers see either the old
 * file or the complete new one. ReplaceFile owns the temporary's name but does not close its
 * descriptor; AtomicFile wraps that descriptor in a stdio stream and closes it. The order is
 * create, write, close, then Replace. A failure on the way ends in Discard, which unlinks the
 * temporary and leaves the target untouched.
 */
#include "ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli
{
namespace
{
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// "out/mix.wav" gives "out", "mix.wav" gives "." and "/mix.wav" gives "/", where the plain
// substring would be empty.
std::string DirectoryOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

ReplaceFile::~ReplaceFile() { Discard(); }

bool ReplaceFile::Create(const std::string& target, const std::string& what, std::string& error)
{
  // A reused object first removes its earlier temporary, whose name would otherwise be lost.
  Discard();
  struct stat st{};
  // Checked up front because the rename over a directory would fail only after all the writing.
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
  {
    error = (what.empty() ? "" : what + " ") + Quote(target) + " is a directory";
    return false;
  }
  mTarget = target;
  mWhat = what;
  // The temporary shares the target's directory because rename cannot cross file systems.
  // "out/mix.wav" gives "out/.mix.wav.varnel-XXXXXX", whose X's mkstemp replaces in place.
  std::string pattern = DirectoryOf(target) + "/." + BaseNameOf(target) + ".varnel-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
  {
    error = "cannot create a temporary file in " + Quote(DirectoryOf(target)) + ": " + std::strerror(errno);
    return false;
  }
  mDescriptor = fd;
  mTempPath = pattern;
  return true;
}

bool ReplaceFile::Replace(std::string& error)
{
  mDescriptor = -1; // closed by the writer
  // A new file gets the usual permissions; a replaced one keeps its own.
  struct stat st{};
  mode_t mode;
  if (stat(mTarget.c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  else
  {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
    // ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file for its owner alone, so the mode has to be set before the rename
  // exposes it.
  chmod(mTempPath.c_str(), mode);
  if (std::rename(mTempPath.c_str(), mTarget.c_str()) != 0)
  {
    error = "cannot move " + (mWhat.empty() ? "the file" : mWhat) + " into place as " + Quote(mTarget) + ": " +
            std::strerror(errno);
    Discard();
    return false;
  }
  // The name now belongs to the target's content, so the destructor's Discard must find nothing to
  // unlink.
  mTempPath.clear();
  return true;
}

void ReplaceFile::Discard()
{
  mDescriptor = -1; // the writer's to close
  if (!mTempPath.empty())
  {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Open(const std::string& target, std::string& error)
{
  Abort();
  if (!mFile.Create(target, "", error)) return false;
  mStream = fdopen(mFile.Descriptor(), "wb");
  if (!mStream)
  {
    error = "cannot write " + Quote(target) + ": " + std::strerror(errno);
    // Without a stream nothing else would close the descriptor, as Discard only forgets it. The
    // message is built first because close may change errno.
    close(mFile.Descriptor());
    mFile.Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string& error)
{
  if (!mStream)
  {
    error = "no file is open";
    return false;
  }
  // The error flag has to be read before fclose ends the stream. fclose flushes the last buffered
  // bytes and can fail by itself, for example on a full disk, so both results count.
  const bool written = std::ferror(mStream) == 0;
  const bool closed = std::fclose(mStream) == 0;
  mStream = nullptr;
  if (!written || !closed)
  {
    error = "writing " + Quote(mFile.Target()) + " failed";
    mFile.Discard();
    return false;
  }
  return mFile.Replace(error);
}

// After a Commit both the stream and the temporary's name are gone, so this does nothing.
void AtomicFile::Abort()
{
  if (mStream)
  {
    std::fclose(mStream);
    mStream = nullptr;
  }
  mFile.Discard();
}
} // namespace cli
