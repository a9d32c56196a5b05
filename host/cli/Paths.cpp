/*
 * Splits path names with plain string work and resolves symbolic links by asking the file system.
 * FollowLinks uses DirectoryOf to place a relative target beside the link that holds it.
 */
#include "Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "Command.h"

namespace cli
{
std::string Quote(const std::string& path) { return "'" + path + "'"; }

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

std::string FollowLinks(const std::string& path)
{
  // As many links as the kernel follows in one lookup.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int link = 0; link < kMaxLinks; ++link)
  {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // One byte more than the link's reported size, so a target that fills the buffer shows the
    // link has grown since lstat and may be cut short.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return current;
    const std::string next(target.data(), static_cast<size_t>(length));
    // A link a/b with the target c leads to a/c, and one with the target /c to /c.
    current = next[0] == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  Fail(Quote(path) + ": too many levels of symbolic links");
}
} // namespace cli
