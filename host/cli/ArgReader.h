#pragma once
// Reading a command's arguments one by one: options, the values that follow
// them, and numbers written in full.
#include <string>

namespace cli
{
/** A finite number that is the whole text ("12", "-0.5", "1e3"); false for empty text, trailing characters or overflow. */
bool ParseNumber(const std::string& text, double& value);

class ArgReader
{
public:
  ArgReader(int argc, char** argv) : mArgc(argc), mArgv(argv) {}

  /** Moves to the next argument; false when none is left. */
  bool Next();
  const std::string& Arg() const { return mArg; }
  /** Takes the argument after the current option as its value; false with "OPTION needs a value" in error. */
  bool Value(std::string& value, std::string& error);

private:
  int mArgc;
  char** mArgv;
  int mNext = 0;
  std::string mArg;
};
} // namespace cli
