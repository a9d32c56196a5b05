/*
 * Creates plug-in instances, looks up parameters and handles whole files, reporting failure
 * through a return value and an error string. AtomicFile goes from Open through writes on its
 * stream to Commit, with Abort as the shared way out for failures and the destructor. Its state is
 * the stream and the temporary's path: each is reset once dealt with, so a later Abort does
 * nothing more.
 */
#include "HostSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>

namespace cli
{
namespace
{
// The casts matter: tolower is undefined for negative char values, which bytes above 127 can be.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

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

std::unique_ptr<host::HostedInstance> CreateInstance(host::Layout layout, double sampleRate, bool sideChain,
                                                     std::string& error)
{
  std::unique_ptr<host::HostedInstance> instance;
  try
  {
    instance = std::make_unique<host::HostedInstance>();
  }
  catch (const std::exception& e)
  {
    error = std::string("cannot create the plug-in instance: ") + e.what();
    return nullptr;
  }
  // A failed initialisation returns null, and the unique_ptr destroys the instance on the way out.
  const AAX_Result result = instance->Initialize(layout, sampleRate, sideChain);
  if (result != AAX_SUCCESS)
  {
    error = "the plug-in failed to initialise (AAX result " + std::to_string(result) + ")";
    return nullptr;
  }
  return instance;
}

// The result points into params, so it is valid only while that vector lives unchanged. The exact
// pass covers the whole list first, so an exact match late in the list wins over an earlier one
// that differs in case. Identifiers match only exactly.
const host::HostParameter* FindParameter(const std::vector<host::HostParameter>& params, const std::string& idOrName)
{
  for (const host::HostParameter& p : params)
    if (p.id == idOrName || p.name == idOrName) return &p;
  for (const host::HostParameter& p : params)
    if (SameIgnoringCase(p.name, idOrName)) return &p;
  return nullptr;
}

std::string ParameterNames(const std::vector<host::HostParameter>& params)
{
  std::string names;
  for (const host::HostParameter& p : params)
  {
    if (!names.empty()) names += ", ";
    names += "\"" + p.name + "\" (" + p.id + ")";
  }
  return names;
}

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Open(const std::string& target, std::string& error)
{
  struct stat st{};
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
  {
    error = "'" + target + "' is a directory";
    return false;
  }
  mTarget = target;
  // The temporary shares the target's folder because rename cannot cross file systems. For
  // "out/a.txt" the pattern starts with "out/.a.txt".
  std::string pattern = DirectoryOf(target) + "/." + BaseNameOf(target) + ".varnel-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
  {
    error = "cannot create a temporary file in '" + DirectoryOf(target) + "': " + std::strerror(errno);
    return false;
  }
  // mkstemp has replaced the X characters in pattern, so this is the real name that Commit renames
  // and Abort removes.
  mTempPath = pattern;
  mStream = fdopen(fd, "wb");
  if (!mStream)
  {
    error = "cannot write '" + target + "': " + std::strerror(errno);
    close(fd);
    Abort();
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
  const bool written = std::ferror(mStream) == 0;
  // Closing flushes what stdio still buffers, so a full disk may show up only here. fclose ends
  // the stream even when it fails, hence the null before Abort can run.
  const bool closed = std::fclose(mStream) == 0;
  mStream = nullptr;
  if (!written || !closed)
  {
    error = "writing '" + mTarget + "' failed";
    Abort();
    return false;
  }
  struct stat st{};
  mode_t mode;
  if (stat(mTarget.c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  else
  {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
    // file mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file with mode 0600. The mode is set before the rename so that the target
  // does not appear with the private one.
  chmod(mTempPath.c_str(), mode);
  if (std::rename(mTempPath.c_str(), mTarget.c_str()) != 0)
  {
    error = "cannot move the file into place as '" + mTarget + "': " + std::strerror(errno);
    Abort();
    return false;
  }
  // Forgetting the path keeps the destructor from trying to unlink a file that has been moved.
  mTempPath.clear();
  return true;
}

void AtomicFile::Abort()
{
  if (mStream)
  {
    std::fclose(mStream);
    mStream = nullptr;
  }
  if (!mTempPath.empty())
  {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  data.clear();
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + got);
  // fread returns 0 both at the end and on an error; ferror tells them apart. After a failure data
  // holds whatever was read before it.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
  {
    error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}
} // namespace cli
