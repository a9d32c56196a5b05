/*
 * Moves an instance's state chunk between memory and a file. Loading is split in two, so the file
 * can be read and refused before an instance is touched by RestoreState. Saving goes through
 * StateOutput in the order Open, Write, Commit; Write needs the stream that Open made.
 */
#include "StateFile.h"

#include <cstdio>

#include "Command.h"
#include "Paths.h"
#include "WholeFile.h"

namespace cli
{
std::vector<uint8_t> ReadStateFile(const std::string& path)
{
  std::vector<uint8_t> state = ReadBoundedFile(path, kStateSizeLimit, "the --load-state file");
  if (state.empty()) Fail("the --load-state file " + Quote(path) + " is empty");
  return state;
}

void RestoreState(host::HostedInstance& instance, const std::vector<uint8_t>& state, const std::string& path)
{
  instance.SetChunk(state);
  // The instance's own chunk supplies the expected size, so no fixed number is kept here. A
  // mismatch only warns.
  const size_t chunkSize = instance.GetChunk().size();
  if (state.size() != chunkSize)
    Warn(Quote(path) + " holds " + std::to_string(state.size()) + " bytes, a state chunk " + std::to_string(chunkSize) +
         "; restored as far as it goes");
}

void StateOutput::Open(const std::string& path) { mFile.Open(path, "the --save-state file"); }

void StateOutput::Write(const host::HostedInstance& instance)
{
  const std::vector<uint8_t> chunk = instance.GetChunk();
  // A short write leaves the stream's error set, which Commit reports.
  std::fwrite(chunk.data(), 1, chunk.size(), mFile.Stream());
}
} // namespace cli
