#pragma once
// Files that appear only once completely written: everything goes to a
// temporary file beside the target, which is renamed over the target at the
// end, so a failed or interrupted write never leaves a truncated file or
// destroys an existing one.
#include <cstdio>
#include <string>

namespace cli
{
/** The temporary file beside a target and its rename over the target. */
class ReplaceFile
{
public:
  ReplaceFile() = default;
  ~ReplaceFile(); // removes an uncommitted temporary
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  /** Creates the temporary for target; what names the target in messages ("the output"; empty: by its path alone). */
  bool Create(const std::string& target, const std::string& what, std::string& error);
  /** The temporary's open descriptor; the writer closes it before Replace. */
  int Descriptor() const { return mDescriptor; }
  const std::string& Target() const { return mTarget; }
  const std::string& TemporaryPath() const { return mTempPath; }

  /** Gives the closed temporary the target's permissions (a new file the usual ones) and renames it over the target. */
  bool Replace(std::string& error);
  /** Removes the temporary; the target is left as it was. */
  void Discard();

private:
  int mDescriptor = -1;
  std::string mTarget;
  std::string mWhat;
  std::string mTempPath;
};

/** A stdio stream whose file replaces its target at Commit. */
class AtomicFile
{
public:
  AtomicFile() = default;
  ~AtomicFile(); // removes an uncommitted temporary
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const std::string& target, std::string& error);
  std::FILE* Stream() const { return mStream; }
  bool Commit(std::string& error);
  void Abort();

private:
  std::FILE* mStream = nullptr;
  ReplaceFile mFile;
};
} // namespace cli
