#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ReplaceFile.h"

namespace cli
{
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
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
  {
    error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  // A short write leaves the stream's error set, which Commit reports.
  std::fwrite(data.data(), 1, data.size(), file.Stream());
  return file.Commit(error);
}
} // namespace cli
