#include "ArgReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli
{
bool ParseNumber(const std::string& text, double& value)
{
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value) && errno == 0;
}

bool ArgReader::Next()
{
  if (mNext >= mArgc) return false;
  mArg = mArgv[mNext++];
  return true;
}

bool ArgReader::Value(std::string& value, std::string& error)
{
  if (mNext >= mArgc)
  {
    error = mArg + " needs a value";
    return false;
  }
  value = mArgv[mNext++];
  return true;
}
} // namespace cli
