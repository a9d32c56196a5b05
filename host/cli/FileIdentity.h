#pragma once
// Telling whether two names on a command line are one file, so that a typo
// cannot make a command write over a file it reads or writes as well.
#include <string>
#include <vector>

namespace cli
{
/** A file that a command names, under the option (or operand) that names it. */
struct NamedFile
{
  std::string option; // "INPUT", "--meters", ...
  std::string path;
  bool written;
};

/** Whether two names are one file: the same device and inode, or for names not there yet the same resolved path. */
bool SameFile(const std::string& a, const std::string& b);

/**
 * A usage error naming both options if two of files are one file and at least one of them is
 * written; the pair allowedA/allowedB (options) may be the same file. Empty paths are skipped.
 */
void RequireDistinctFiles(const std::vector<NamedFile>& files, const std::string& allowedA, const std::string& allowedB);
} // namespace cli
