/*
 * Decides whether two names lead to one file and reports a usage error when a command would write
 * over another file it names. RequireDistinctFiles walks the pairs and hands each one that matters
 * to SameFile, which compares the two results of Identify. Names that stat can reach compare by
 * device and inode, so hard links and symbolic links count as the same file.
 */
#include "FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "Command.h"
#include "Paths.h"

namespace cli
{
namespace
{
struct Identity
{
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path; // for a name that does not exist yet: where writing it would put the file
};

Identity Identify(const std::string& name)
{
  Identity id;
  struct stat st{};
  if (stat(name.c_str(), &st) == 0)
  {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  const std::string target = FollowLinks(name);
  char folder[PATH_MAX];
  // Only the folder has to exist here. With /tmp as the working directory, "new.wav" and
  // "./new.wav" both become "/tmp/new.wav" and match.
  if (realpath(DirectoryOf(target).c_str(), folder))
    id.path = std::string(folder) + "/" + BaseNameOf(target);
  else
    id.path = target;
  return id;
}
} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
  const Identity x = Identify(a), y = Identify(b);
  if (x.exists != y.exists) return false;
  return x.exists ? x.device == y.device && x.inode == y.inode : x.path == y.path;
}

void RequireDistinctFiles(const std::vector<NamedFile>& files, const std::string& allowedA, const std::string& allowedB)
{
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j)
    {
      const NamedFile& a = files[i];
      const NamedFile& b = files[j];
      // Two files that are only read may be the same.
      if (a.path.empty() || b.path.empty() || !(a.written || b.written)) continue;
      if ((a.option == allowedA && b.option == allowedB) || (a.option == allowedB && b.option == allowedA)) continue;
      if (SameFile(a.path, b.path))
        UsageError(a.option + " and " + b.option + " name the same file (" + Quote(a.path) +
                   (a.path == b.path ? "" : " and " + Quote(b.path)) + "); refusing to write over it");
    }
}
} // namespace cli
