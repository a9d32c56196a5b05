#pragma once
// Reading a command's arguments one by one: options, the values that follow
// them, operands (everything after "--" is one), and numbers written in full.
#include <string>

namespace cli
{
/** A finite number that is the whole text ("12", "-0.5", "1e3"); false for empty text, trailing characters or overflow. */
bool ParseNumber(const std::string& text, double& value);

class ArgReader
{
public:
  ArgReader(int argc, char** argv) : mArgc(argc), mArgv(argv) {}

  /** Moves to the next argument; false when none is left. A first "--" is taken as the end of the options. */
  bool Next();
  const std::string& Arg() const { return mArg; }
  /** Whether the current argument is an option: it starts with '-', is not "-" alone and comes before "--". */
  bool IsOption() const;
  /** Takes the argument after the current option as its value; a usage error "OPTION needs a value" if there is none. */
  std::string Value();
  /** As Value, and the value must not be empty (a usage error naming the option otherwise). */
  std::string NonEmptyValue(const char* what);

private:
  int mArgc;
  char** mArgv;
  int mNext = 0;
  bool mOptionsEnded = false;
  bool mOperand = false;
  std::string mArg;
};

/** The value of --plugin: a path, never empty (an empty one would silently mean the default bundle). */
std::string PluginPathValue(ArgReader& args);
} // namespace cli
