#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Command.h"
#include "Interrupts.h"
#include "OutputFile.h"
#include "Paths.h"

namespace cli
{
namespace
{
std::string SizeText(size_t bytes)
{
  return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

/** Closes a descriptor when it goes out of scope. */
struct Descriptor
{
  int fd;
  ~Descriptor() { close(fd); }
};
} // namespace

std::vector<uint8_t> ReadBoundedFile(const std::string& path, size_t limit, const std::string& what)
{
  int fd;
  while ((fd = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
  {
    if (errno != EINTR) Fail("cannot open " + what + " " + Quote(path) + ": " + std::strerror(errno));
    StopIfInterrupted("interrupted while opening " + Quote(path));
  }
  const Descriptor file{fd};
  struct stat st{};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) Fail(what + " " + Quote(path) + " is a directory");
  // One byte past the limit tells a file that is too large; a device or FIFO is read no further either.
  std::vector<uint8_t> data(limit + 1);
  size_t got = 0;
  while (got < data.size())
  {
    const ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n == 0) break;
    if (n < 0)
    {
      if (errno != EINTR) Fail("cannot read " + what + " " + Quote(path) + ": " + std::strerror(errno));
      StopIfInterrupted("interrupted while reading " + Quote(path));
      continue;
    }
    got += static_cast<size_t>(n);
  }
  if (got > limit) Fail(what + " " + Quote(path) + " is larger than the limit of " + SizeText(limit));
  data.resize(got);
  return data;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data, const std::string& what)
{
  TextOutput file;
  file.Open(path, what);
  // A short write leaves the stream's error set, which Commit reports.
  std::fwrite(data.data(), 1, data.size(), file.Stream());
  file.Commit();
}
} // namespace cli
