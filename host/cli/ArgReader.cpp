/*
 * Walks the command line with one shared position and parses numbers. Next must return true before
 * the current argument is used. Taking a value moves the position, so Next does not return it
 * again.
 */
#include "ArgReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Command.h"

namespace cli
{
bool ParseNumber(const std::string& text, double& value)
{
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // strtod signals overflow through errno, hence the reset; for "12x" it stops at the x, which is
  // refused.
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value) && errno == 0;
}

bool ArgReader::Next()
{
  if (mNext < mArgc && !mOptionsEnded && std::string(mArgv[mNext]) == "--")
  {
    mOptionsEnded = true;
    ++mNext;
  }
  if (mNext >= mArgc) return false;
  // After "--" even "-x" is an operand.
  mOperand = mOptionsEnded;
  mArg = mArgv[mNext++];
  return true;
}

bool ArgReader::IsOption() const { return !mOperand && mArg.size() > 1 && mArg[0] == '-'; }

std::string ArgReader::Value()
{
  if (mNext >= mArgc) UsageError(mArg + " needs a value");
  return mArgv[mNext++];
}

std::string ArgReader::NonEmptyValue(const char* what)
{
  const std::string option = mArg;
  std::string value = Value();
  if (value.empty()) UsageError(option + " needs " + what + "; '' names none");
  return value;
}

std::string PluginPathValue(ArgReader& args) { return args.NonEmptyValue("the path of a plug-in bundle"); }
} // namespace cli
