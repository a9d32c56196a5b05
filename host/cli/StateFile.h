#pragma once
// An instance's state chunk in a file, as --load-state and --save-state of
// the commands move it.
#include <cstdint>
#include <string>
#include <vector>

#include "HostedInstance.h"
#include "OutputFile.h"

namespace cli
{
/** A state chunk is a few hundred bytes; a file much larger than that is no state file. */
inline constexpr size_t kStateSizeLimit = 64 * 1024;

/** The bytes of a --load-state file, read with the bound; fails for an empty or too large one. */
std::vector<uint8_t> ReadStateFile(const std::string& path);

/** Restores state read from path; warns when its size is not the instance's chunk size. */
void RestoreState(host::HostedInstance& instance, const std::vector<uint8_t>& state, const std::string& path);

/** A --save-state file: opened before the work, so that a destination that cannot be written fails
    first; written with the instance's chunk when the work is done, and put in place at Commit. */
class StateOutput
{
public:
  void Open(const std::string& path);
  bool IsOpen() const { return mFile.IsOpen(); }
  void Write(const host::HostedInstance& instance);
  void Commit() { mFile.Commit(); }

private:
  TextOutput mFile;
};
} // namespace cli
