/*
 * Opens a path only if it names a regular file, then reads from it at given offsets. Open yields
 * one of three states: a descriptor with a size, an errno, or the name of the type found instead.
 * Check IsOpen before ReadAt.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host
{
namespace
{
const char* TypeName(mode_t mode)
{
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}
} // namespace

RegularFile RegularFile::Open(const std::string& path)
{
  RegularFile file;
  struct stat info{};
  // Look before opening: opening a FIFO waits for a writer, and opening a device can act on it.
  if (stat(path.c_str(), &info) != 0)
  {
    file.mError = errno;
    return file;
  }
  if (!S_ISREG(info.st_mode))
  {
    file.mOtherType = TypeName(info.st_mode);
    return file;
  }
  // O_NONBLOCK keeps this from waiting if a FIFO has taken the path since the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
  {
    file.mError = errno;
    return file;
  }
  // The path may have been replaced between the look and the open.
  if (fstat(fd, &info) != 0)
  {
    // Saved before close, which may change errno.
    file.mError = errno;
    close(fd);
    return file;
  }
  if (!S_ISREG(info.st_mode))
  {
    file.mOtherType = TypeName(info.st_mode);
    close(fd);
    return file;
  }
  file.mFd = fd;
  file.mSize = static_cast<uint64_t>(info.st_size);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
: mFd(other.mFd), mError(other.mError), mOtherType(other.mOtherType), mSize(other.mSize)
{
  // The source gives up the descriptor, so it is closed once.
  other.mFd = -1;
}

RegularFile::~RegularFile()
{
  if (mFd >= 0) close(mFd);
}

ssize_t RegularFile::ReadAt(void* buffer, size_t size, uint64_t offset) const
{
  size_t done = 0;
  while (done < size)
  {
    // Continues after a short read: 40 of 60 bytes at offset 100 leads to 20 more at 140.
    const ssize_t n = pread(mFd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}
} // namespace host
