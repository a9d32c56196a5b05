#pragma once
// A file of a bundle that must be a regular file (its metadata, its shared
// object), opened for reading without ever blocking: a FIFO, a device or a
// folder in its place is refused from its type before anything opens it, and
// the opened file's type is checked again in case the path changed meanwhile.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace host
{
class RegularFile
{
public:
  static RegularFile Open(const std::string& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  ~RegularFile();

  bool IsOpen() const { return mFd >= 0; }
  /** The error (errno) that kept the file from being examined or opened, or 0. */
  int Error() const { return mError; }
  /** What the path names when that is not a regular file ("a directory", "a FIFO", ...), or null. */
  const char* OtherType() const { return mOtherType; }
  /** The file's size when it was opened. */
  uint64_t Size() const { return mSize; }

  /** Reads up to size bytes at offset, fewer only at the end of the file; -1 on a read error. */
  ssize_t ReadAt(void* buffer, size_t size, uint64_t offset) const;

private:
  RegularFile() = default;

  int mFd = -1;
  int mError = 0;
  const char* mOtherType = nullptr;
  uint64_t mSize = 0;
};
} // namespace host
